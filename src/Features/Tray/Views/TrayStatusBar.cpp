#include "Features/Tray/Views/TrayStatusBar.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

QToolButton* makeButton(const QString& symbol, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 22);
    button->setIcon(SymbolIcon::icon(symbol));
    button->setIconSize(QSize(13, 13));
    button->setToolTip(tooltip);
    return button;
}

} // namespace

TrayStatusBar::TrayStatusBar(UserDefaults& defaults,
                                   std::function<void(const QUrl&)> onFolder,
                                   std::function<void()> onSettings, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_onFolder(std::move(onFolder))
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 4, 8, 4);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    m_settingsButton =
        makeButton(QStringLiteral("gearshape"), L10n::text("tray.open_settings"), this);
    m_settingsButton->setObjectName(QStringLiteral("settings"));
    m_layout->addWidget(m_settingsButton);
    connect(m_settingsButton, &QToolButton::clicked, this,
            [onSettings = std::move(onSettings)] { onSettings(); });

    setAutoFillBackground(true);
    setBackground(std::nullopt);
    rebuild();
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key.startsWith(QLatin1String("menuBarShow")))
            rebuild();
    });
}

QList<TrayFavorite> TrayStatusBar::visibleFavorites(const UserDefaults& defaults)
{
    QList<TrayFavorite> visible;
    for (TrayFavorite favorite : allTrayFavorites) {
        if (defaults.boolean(TrayFavorites::settingsKey(favorite), true))
            visible.append(favorite);
    }
    return visible;
}

void TrayStatusBar::setBackground(const std::optional<QColor>& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color.value_or(palette.color(QPalette::Base)));
    setPalette(palette);
}

void TrayStatusBar::rebuild()
{
    qDeleteAll(m_folderButtons);
    m_folderButtons.clear();
    int position = 0;
    for (TrayFavorite favorite : visibleFavorites(m_defaults)) {
        QToolButton* button =
            makeButton(TrayFavorites::symbol(favorite), TrayFavorites::title(favorite), this);
        button->setObjectName(TrayFavorites::id(favorite));
        connect(button, &QToolButton::clicked, this,
                [this, favorite] { m_onFolder(TrayFavorites::url(favorite)); });
        m_layout->insertWidget(position++, button);
        m_folderButtons.append(button);
    }
}
