#pragma once

#include <QFuture>
#include <QSet>
#include <QString>
#include <QStringList>

// Which recorded recent-folder paths still name existing folders. The check runs on the shared
// pool, so a slow or unreachable volume never stalls the sidebar. Any thread.
namespace RecentFolderReachability {

// The paths of `paths` that exist and are folders (files, missing and unexaminable paths left out).
QFuture<QSet<QString>> check(const QStringList& paths);

} // namespace RecentFolderReachability
