#include "Features/Tray/Views/TrayHandOver.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/SettingsTabState.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Features/Tray/Views/TrayWindowAccess.h"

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

namespace TrayHandOver {

void openFolder(const QUrl& folder, const std::function<void()>& close)
{
    close();
    URLActionHandler::shared().navigateTrusted(folder, true);
    TrayWindowAccess::showMainWindow();
}

void switchWorkspace(const QUuid& workspaceID, const std::function<void()>& close)
{
    close();
    TrayWindowAccess::showMainWindow();
    postNextTurn(NotificationName::tessaplumeWorkspaceSwitchTo, workspaceID);
}

void openRemoteConnection(const QUuid& connectionID, const std::function<void()>& close)
{
    close();
    TrayWindowAccess::showMainWindow();
    postNextTurn(NotificationName::tessaplumeOpenRemoteConnection, connectionID);
}

void openTraySettings(const std::function<void()>& close,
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

} // namespace TrayHandOver
