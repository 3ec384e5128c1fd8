/*
 * Draws a folder path as a row of clickable chips. The setters for path and colours store their
 * value and call `rebuild`, which discards the old chips and makes new ones from `m_components`
 * and the current style. Clicking a chip or the go-up button only emits a signal; the bar changes
 * when its owner calls `setCurrentPath`.
 */
#include "Features/RemoteBrowser/Views/RemotePathBar.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

RemotePathBar::RemotePathBar(QWidget* parent)
    : QWidget(parent)
    , m_strip(new QWidget)
    , m_stripLayout(new QHBoxLayout(m_strip))
    , m_goUp(new QToolButton)
{
    // `m_strip` and `m_goUp` are created without a parent; adding them to the layouts below puts
    // them under this widget, which then owns them.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // With both bars off, a long path runs past the visible edge instead of adding a bar to the
    // row.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets `inner` grow to the full width, where its trailing stretch keeps the strip at the left.
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(8, 0, 8, 0);
    m_strip->setObjectName(QStringLiteral("remotePathStrip"));
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(2);
    innerLayout->addWidget(m_strip);
    innerLayout->addStretch(1);
    scroll->setWidget(inner);
    row->addWidget(scroll, 1);

    m_goUp->setIcon(SymbolIcon::icon(QStringLiteral("arrow.up")));
    m_goUp->setAutoRaise(true);
    m_goUp->setToolTip(L10n::text("pathbar.go_up.help"));
    m_goUp->setAccessibleName(L10n::text("pathbar.go_up.help"));
    m_goUp->setVisible(false);
    connect(m_goUp, &QToolButton::clicked, this, &RemotePathBar::goUpRequested);
    row->addWidget(m_goUp);
    row->addSpacing(0);
    rebuild();
}

void RemotePathBar::setCurrentPath(const QString& path)
{
    const QList<RemotePathComponent> components = remotePathComponents(path);
    // Equal components would give equal chips, so the existing buttons, and pointers got from
    // `chip`, stay valid.
    if (components == m_components)
        return;
    m_components = components;
    rebuild();
}

void RemotePathBar::setColors(const QColor& chipBackground, std::optional<QColor> chipForeground)
{
    m_background = chipBackground;
    m_foreground = chipForeground;
    rebuild();
}

void RemotePathBar::setShowsGoUp(bool shows)
{
    m_goUp->setVisible(shows);
    // A hidden button takes no room in the layout, but a margin would, so the 8 pixels at the
    // right come and go with it.
    if (auto* row = qobject_cast<QHBoxLayout*>(layout()))
        row->setContentsMargins(0, 0, shows ? 8 : 0, 0);
}

QToolButton* RemotePathBar::chip(qsizetype index) const
{
    // Gives null for an index out of range. The pointer is good only until the next `rebuild`.
    return m_chips.value(index);
}

QString RemotePathBar::chipStyle() const
{
    // HexArgb keeps the alpha: the default background, black with alpha 20, becomes `#14000000`.
    // With no foreground set, the text follows the palette.
    const QString foreground =
        m_foreground ? m_foreground->name(QColor::HexArgb) : QStringLiteral("palette(window-text)");
    return QStringLiteral(
               "#remotePathStrip { background: %1; border-radius: 8px; }"
               "#remotePathStrip QToolButton { border: none; color: %2; font-size: 12pt; }"
               "#remotePathStrip QLabel { color: %2; }")
        .arg(m_background.name(QColor::HexArgb), foreground);
}

void RemotePathBar::rebuild()
{
    if (m_components.isEmpty())
        m_components = remotePathComponents(QString());
    qDeleteAll(m_strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // Emptied along with the widgets, or `chip` would return pointers to deleted buttons.
    m_chips.clear();
    m_strip->setStyleSheet(chipStyle());
    for (qsizetype i = 0; i < m_components.size(); ++i) {
        const RemotePathComponent& component = m_components[i];
        auto* chip = new QToolButton(m_strip);
        // A tool button takes a single `&` as a shortcut marker, so each is doubled: `R&D` is set
        // as `R&&D` and shows as `R&D`.
        chip->setText(
            QString(component.displayName).replace(QLatin1Char('&'), QStringLiteral("&&")));
        chip->setToolTip(FileNameBytes::displayed(component.path));
        // The strip's outer ends get 10 pixels and inner sides 5. Of three chips, the first has 10
        // left and 5 right, the middle 5 and 5, the last 5 and 10; a single chip has 10 on both
        // sides. The style lists top, right, bottom, left, so `right` is filled in first.
        const int left = i == 0 ? 10 : 5;
        const int right = i == m_components.size() - 1 ? 10 : 5;
        chip->setStyleSheet(QStringLiteral("padding: 2px %1px 2px %2px;").arg(right).arg(left));
        // The click sends the component's own path, not the display form used in the tooltip, and
        // holds a copy because `m_components` may be replaced.
        connect(chip, &QToolButton::clicked, this,
                [this, path = component.path] { emit navigateRequested(path); });
        m_stripLayout->addWidget(chip);
        m_chips.append(chip);
        if (i + 1 < m_components.size()) {
            auto* chevron = new QLabel(QStringLiteral("\u203A"), m_strip);
            m_stripLayout->addWidget(chevron);
        }
    }
}
