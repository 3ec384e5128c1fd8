/*
 * Stretches one panel's content over the cell and lays a focus bar on top of it. The coordinator's
 * active panel decides whether the bar shows; the colour setting, or else the palette, decides its
 * colour. Both change signals lead to refreshFocusBar(), which works out both answers anew and so
 * needs no record of what changed.
 */
#include "Features/Panes/Views/PanelCell.h"

#include "Common/UI/ColorHex.h"
#include "Common/UI/FocusColorSetting.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Infrastructure/Platform/UserDefaults.h"

PanelCell::PanelCell(PanelID panel, QWidget* content, NavigationCoordinator& coordinator,
                     UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_content(content)
    , m_coordinator(coordinator)
    , m_defaults(defaults)
{
    if (m_content)
        m_content->setParent(this);
    m_focusBar = new QWidget(this);
    m_focusBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_focusBar->setAutoFillBackground(true);
    connect(&m_coordinator, &NavigationCoordinator::activePanelChanged, this,
            &PanelCell::refreshFocusBar);
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == FocusColorSetting::key)
            refreshFocusBar();
    });
    refreshFocusBar();
}

bool PanelCell::showsFocusBar() const
{
    return m_coordinator.activePanel() == m_panel;
}

QColor PanelCell::focusColor() const
{
    // Both the default "system" and a text that gives no colour end at the palette's highlight
    // colour.
    const QString raw = m_defaults.string(FocusColorSetting::key, QStringLiteral("system"));
    if (raw != QStringLiteral("system")) {
        if (const std::optional<QColor> color = ColorHex::colorFromHex(raw))
            return *color;
    }
    return palette().color(QPalette::Highlight);
}

void PanelCell::resizeEvent(QResizeEvent*)
{
    if (m_content)
        m_content->setGeometry(rect());
    m_focusBar->setGeometry(0, 33, width(), 3);
}

void PanelCell::refreshFocusBar()
{
    QPalette colors = m_focusBar->palette();
    colors.setColor(QPalette::Window, focusColor());
    m_focusBar->setPalette(colors);
    m_focusBar->setVisible(showsFocusBar());
    // The content is a sibling of the bar, so the bar is raised to stay above it.
    m_focusBar->raise();
}
