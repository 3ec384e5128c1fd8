#include "App/MainWindowSettings.h"

#include "App/MainWindow.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/SettingsTabState.h"
#include "Common/Utilities/ThemeManager.h"
#include "Features/Settings/Views/AppearanceSettingsView.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Features/Themes/Views/ThemeSectionView.h"

#include <QCoreApplication>

#include <utility>

namespace MainWindowSettings {

MenuBarCommands::Actions menuActions(MainWindow& window)
{
    MenuBarCommands::Actions actions;
    actions.showSettings = [&window] { SettingsView::open(window.defaults()); };
    // The quit sequence runs on aboutToQuit: the delegate announces it, the window saves.
    actions.quit = [] { QCoreApplication::quit(); };
    return actions;
}

void observeOpenRequests(MainWindow& window)
{
    UserDefaults* defaults = &window.defaults();
    AppearanceSettingsView::setThemeSectionFactory([defaults](QWidget* parent) {
        return new ThemeSectionView(ThemeManager::shared(), *defaults, parent);
    });
    static bool revertsPreview = false;
    if (!std::exchange(revertsPreview, true))
        SettingsView::addCloseAction([] { ThemeManager::shared().revertPreviewIfNeeded(); });
    NotificationCenter::defaultCenter().addObserver(
        NotificationName::tessaplumeOpenSettingsTab, &window, [&window](const Notification&) {
            if (!SettingsView::current() && SettingsTabState::pendingTab())
                SettingsView::open(window.defaults());
        });
}

} // namespace MainWindowSettings
