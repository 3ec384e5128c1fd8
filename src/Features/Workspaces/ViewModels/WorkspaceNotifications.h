#pragma once

#include <QUuid>

// Posts the workspace commands on the default notification centre; the main window carries them
// out. A command on one workspace carries its id (a QUuid) as the object; create and manage carry
// none. Main thread.
namespace WorkspaceNotifications {

void postSwitchTo(const QUuid& id);
void postCreate();
void postManage();
void postRename(const QUuid& id);
void postDelete(const QUuid& id);
void postLoadStartupConfig(const QUuid& id);
void postSaveStartupConfig(const QUuid& id);

} // namespace WorkspaceNotifications
