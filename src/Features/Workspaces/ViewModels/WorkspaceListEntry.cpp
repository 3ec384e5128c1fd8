#include "Features/Workspaces/ViewModels/WorkspaceListEntry.h"

#include "Domain/Models/WorkspaceShortcut.h"

#include <QKeySequence>

QString WorkspaceListEntry::keyHint() const
{
    // The desktop's own way of writing the key, as the Workspace menu shows it ("Alt+1").
    if (!key)
        return {};
    return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key->unicode())))
        .toString(QKeySequence::NativeText);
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
