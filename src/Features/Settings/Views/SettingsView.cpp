/*
 * Hosts the settings pages in one tabbed window and decides which page is in front. A requested
 * tab is first stored as the pending tab, then picked up by `takePendingTab`, either from the show
 * event of a new window or from the notification posted at the end of `open`; whichever comes
 * first consumes it. The window pointer and the close actions are function statics, so both
 * outlive any one window. Closing goes through `closeEvent`, which runs the actions before Qt
 * deletes the window.
 */
#include "Features/Settings/Views/SettingsView.h"

#include "Common/UI/ScreenPlacement.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/SettingsTabState.h"
#include "Domain/Support/Localization.h"
#include "Features/Settings/Views/AppearanceSettingsView.h"
#include "Features/Settings/Views/DeckSettingsView.h"
#include "Features/Settings/Views/GeneralSettingsView.h"
#include "Features/Settings/Views/ShortcutsSettingsView.h"
#include "Features/Settings/Views/SidebarSettingsView.h"
#include "Features/Settings/Views/TraySettingsView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A `QPointer` turns null by itself once Qt deletes the closed window, so no close path has to
// reset it.
QPointer<SettingsView>& openWindow()
{
    static QPointer<SettingsView> window;
    return window;
}

// Shared by the whole process and not emptied on close: an action added once runs for later
// windows too.
QList<std::function<void()>>& closeActions()
{
    static QList<std::function<void()>> actions;
    return actions;
}

struct TabInfo {
    const char* labelKey;
    const char* icon;
};

// The label is a localisation key and the icon a freedesktop theme name. The switch has no
// default, so a compiler can warn when a new tab lacks a case; the final return only serves values
// outside the enum.
TabInfo info(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return {"settings.general", "preferences-system"};
    case SettingsTab::sidebar:
        return {"settings.sidebar.section", "view-sidetree"};
    case SettingsTab::tessaplume:
        return {"settings.tessa_plume.section", "bookmarks"};
    case SettingsTab::menuBar:
        return {"settings.menu_bar.tab", "preferences-system-notifications"};
    case SettingsTab::shortcuts:
        return {"settings.shortcuts.section", "preferences-desktop-keyboard"};
    case SettingsTab::appearance:
        return {"settings.appearance", "preferences-desktop-theme"};
    }
    return {"", ""};
}

} // namespace

SettingsView::SettingsView(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(L10n::text("menu.settings_title"));
    // Its views hold the settings and their theme manager: a window whose settings went (only a
    // test's settings go before the process ends) is never shown or reused again, even when new
    // settings take the same address. It is left as it is: closing or deleting it would end its
    // views' work on what is gone.
    connect(&defaults, &QObject::destroyed, this, [this] {
        // `open` may already have put a window over other settings in this slot, and that one must
        // stay registered.
        if (openWindow() == this)
            openWindow() = nullptr;
        setAttribute(Qt::WA_DeleteOnClose, false);
        // Without this, a later post would still reach the retired window, which could take the
        // pending tab meant for the live one.
        NotificationCenter::defaultCenter().removeObservers(this);
        // Qt's own hiding of children passes over those that are windows, such as an alert opened
        // from a tab, so they are hidden one by one. The search is recursive and finds them at any
        // depth.
        for (QWidget* child : findChildren<QWidget*>())
            if (child->isWindow())
                child->hide();
        hide();
    });
    setAttribute(Qt::WA_DeleteOnClose);
    resize(600, 560);
    auto* column = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    column->addWidget(m_tabs);
    // The pages are added in the order of `allSettingsTabs`. `setSelectedTab` and `tabView` use
    // the enum value as the page index, so that order and the enum values must agree.
    for (SettingsTab tab : allSettingsTabs) {
        QWidget* view = nullptr;
        switch (tab) {
        case SettingsTab::general:
            view = new GeneralSettingsView(defaults, m_tabs);
            break;
        case SettingsTab::sidebar:
            view = new SidebarSettingsView(defaults, m_tabs);
            break;
        case SettingsTab::tessaplume:
            view = new DeckSettingsView(defaults, m_tabs);
            break;
        case SettingsTab::menuBar:
            view = new TraySettingsView(defaults, m_tabs);
            break;
        case SettingsTab::shortcuts:
            view = new ShortcutsSettingsView(defaults, m_tabs);
            break;
        case SettingsTab::appearance:
            view = new AppearanceSettingsView(defaults, m_tabs);
            break;
        }
        const TabInfo tabInfo = info(tab);
        m_tabs->addTab(view, QIcon::fromTheme(QString::fromLatin1(tabInfo.icon)),
                       L10n::text(tabInfo.labelKey));
    }
    // Serves a window that is already visible; a newly shown one has usually taken the tab in
    // `showEvent`.
    NotificationCenter::defaultCenter().addObserver(
        NotificationName::tessaplumeOpenSettingsTab, this,
        [this](const Notification&) { takePendingTab(); });
}

SettingsView::~SettingsView()
{
    // The registered closure holds `this`, so it must be gone before the object is.
    NotificationCenter::defaultCenter().removeObservers(this);
}

SettingsView* SettingsView::open(UserDefaults& defaults, std::optional<SettingsTab> tab)
{
    // Stored before any window is shown, because the show event below already looks for it.
    if (tab)
        SettingsTabState::setPendingTab(rawName(*tab));
    QPointer<SettingsView>& window = openWindow();
    // A window is bound to the settings it was built with, so other settings need a new one.
    // Closing only schedules the deletion, hence the pointer is cleared by hand for the test below
    // to create the replacement at once.
    if (window && &window->m_defaults != &defaults) {
        window->close();
        window = nullptr;
    }
    if (!window) {
        window = new SettingsView(defaults);
        ScreenPlacement::placeWindowOver(*window, QApplication::activeWindow());
    }
    window->show();
    window->raise();
    window->activateWindow();
    // Showing a visible window sends no show event, so this post is what makes it switch tabs.
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeOpenSettingsTab);
    return window;
}

SettingsView* SettingsView::current()
{
    return openWindow();
}

void SettingsView::addCloseAction(std::function<void()> action)
{
    closeActions().append(std::move(action));
}

SettingsTab SettingsView::selectedTab() const
{
    // A tab widget without pages reports index -1, which is raised to 0 and gives the first tab.
    return allSettingsTabs[static_cast<std::size_t>(std::max(0, m_tabs->currentIndex()))];
}

void SettingsView::setSelectedTab(SettingsTab tab)
{
    m_tabs->setCurrentIndex(static_cast<int>(tab));
}

QWidget* SettingsView::tabView(SettingsTab tab) const
{
    return m_tabs->widget(static_cast<int>(tab));
}

// Consumes the pending tab. It is cleared before it is interpreted, so a name that matches no tab
// is dropped instead of being tried again, and a second call for the same request does nothing.
void SettingsView::takePendingTab()
{
    const std::optional<QString> pending = SettingsTabState::pendingTab();
    if (!pending)
        return;
    SettingsTabState::setPendingTab(std::nullopt);
    if (std::optional<SettingsTab> tab = fromRaw<SettingsTab>(*pending))
        setSelectedTab(*tab);
}

void SettingsView::showEvent(QShowEvent* event)
{
    takePendingTab();
    QWidget::showEvent(event);
}

void SettingsView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Closing rather than hiding, so that the close actions run. Escape with a modifier goes
        // to the base class.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsView::closeEvent(QCloseEvent* event)
{
    // The tabs still exist here, as deletion follows later, so an action may still work with them.
    for (const std::function<void()>& action : closeActions())
        action();
    QWidget::closeEvent(event);
}
