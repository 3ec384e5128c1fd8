#pragma once

#include "Domain/Models/WorkspaceSnapshot.h"

#include <QChar>
#include <QList>
#include <QString>

#include <optional>

// The Option-key assignment of workspaces: Option-` selects the default workspace, Option-1 to
// Option-9 the first nine other workspaces in list order and Option-0 the tenth; later ones have
// no key. Both functions count positions in the same list (the store's, in sortOrder), so they
// agree with each other. Pure; any thread.
namespace WorkspaceShortcut {

// The key that selects `workspace` with Option, or nothing.
std::optional<QChar> key(const WorkspaceSnapshot& workspace,
                         const QList<WorkspaceSnapshot>& workspaces);

// The workspace that Option with the text `key` selects, or nothing.
std::optional<WorkspaceSnapshot> workspace(const QString& key,
                                           const QList<WorkspaceSnapshot>& workspaces);

} // namespace WorkspaceShortcut
