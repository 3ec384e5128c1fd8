#include "App/MainWindowSettings.h"

#include "App/MainWindow.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/SettingsTabState.h"
#include "Features/Settings/Views/SettingsView.h"

#include <QCoreApplication>

namespace MainWindowSettings {

TessaplumeCommands::Actions menuActions(MainWindow& window)
{
    TessaplumeCommands::Actions actions;
    actions.showSettings = [&window] { SettingsView::open(window.defaults()); };
    // The quit sequence runs on aboutToQuit: the delegate announces it, the window saves.
    actions.quit = [] { QCoreApplication::quit(); };
    return actions;
}

void observeOpenRequests(MainWindow& window)
{
    NotificationCenter::defaultCenter().addObserver(
        NotificationName::tessaplumeOpenSettingsTab, &window, [&window](const Notification&) {
            if (!SettingsView::current() && SettingsTabState::pendingTab())
                SettingsView::open(window.defaults());
        });
}

} // namespace MainWindowSettings
