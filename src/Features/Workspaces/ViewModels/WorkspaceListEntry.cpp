#include "Features/Workspaces/ViewModels/WorkspaceListEntry.h"

#include "Domain/Models/WorkspaceShortcut.h"

QString WorkspaceListEntry::keyHint() const
{
    return key ? QString(QChar(0x2325)) + *key : QString();
}

QList<WorkspaceListEntry> WorkspaceListEntry::make(const QList<WorkspaceSnapshot>& workspaces,
                                                   const QUuid& activeID)
{
    QList<WorkspaceListEntry> entries;
    entries.reserve(workspaces.size());
    for (const WorkspaceSnapshot& workspace : workspaces) {
        entries.append({workspace.id, workspace.displayName(), workspace.isDefault,
                        workspace.id == activeID, WorkspaceShortcut::key(workspace, workspaces)});
    }
    return entries;
}
