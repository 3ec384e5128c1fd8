#include "Features/MenuBarExtra/Views/MenuBarHandOver.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/SettingsTabState.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Features/MenuBarExtra/Views/MenuBarWindowAccess.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

void postNextTurn(const QString& name, const QUuid& id)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [name, id] {
        NotificationCenter::defaultCenter().post(name, QVariant::fromValue(id));
    });
}

} // namespace

namespace MenuBarHandOver {

void openFolder(const QUrl& folder, const std::function<void()>& close)
{
    close();
    URLActionHandler::shared().navigateTrusted(folder, true);
    MenuBarWindowAccess::showMainWindow();
}

void switchWorkspace(const QUuid& workspaceID, const std::function<void()>& close)
{
    close();
    MenuBarWindowAccess::showMainWindow();
    postNextTurn(NotificationName::tessaplumeWorkspaceSwitchTo, workspaceID);
}

void openRemoteConnection(const QUuid& connectionID, const std::function<void()>& close)
{
    close();
    MenuBarWindowAccess::showMainWindow();
    postNextTurn(NotificationName::tessaplumeOpenRemoteConnection, connectionID);
}

void openMenuBarSettings(const std::function<void()>& close,
                         const std::function<void()>& openSettingsWindow)
{
    close();
    QTimer::singleShot(0, QCoreApplication::instance(), [openSettingsWindow] {
        SettingsTabState::setPendingTab(QStringLiteral("menuBar"));
        if (openSettingsWindow)
            openSettingsWindow();
        NotificationCenter::defaultCenter().post(NotificationName::tessaplumeOpenSettingsTab);
    });
}

} // namespace MenuBarHandOver
