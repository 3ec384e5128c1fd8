#include "Features/Workspaces/ViewModels/WorkspaceNotifications.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"

#include <QVariant>

namespace WorkspaceNotifications {

namespace {

void postFor(const QString& name, const QUuid& id)
{
    NotificationCenter::defaultCenter().post(name, QVariant::fromValue(id));
}

} // namespace

void postSwitchTo(const QUuid& id)
{
    postFor(NotificationName::tessaplumeWorkspaceSwitchTo, id);
}

void postCreate()
{
    postCommandNotification(NotificationName::tessaplumeWorkspaceCreate);
}

void postManage()
{
    postCommandNotification(NotificationName::tessaplumeWorkspaceManage);
}

void postRename(const QUuid& id)
{
    postFor(NotificationName::tessaplumeWorkspaceRename, id);
}

void postDelete(const QUuid& id)
{
    postFor(NotificationName::tessaplumeWorkspaceDelete, id);
}

void postLoadStartupConfig(const QUuid& id)
{
    postFor(NotificationName::tessaplumeWorkspaceLoadStartupConfig, id);
}

void postSaveStartupConfig(const QUuid& id)
{
    postFor(NotificationName::tessaplumeWorkspaceSaveStartupConfig, id);
}

} // namespace WorkspaceNotifications
