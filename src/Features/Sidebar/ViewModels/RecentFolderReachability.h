#pragma once

#include "Infrastructure/Platform/PathProbe.h"

#include <QFuture>
#include <QStringList>

// Which recorded recent-folder paths still name existing folders, and which lie where the file
// system does not answer. The paths are checked at once, each on its own blocking-work thread,
// so one folder on a hung mount neither stalls the sidebar nor holds back the others' answers.
// Any thread.
namespace RecentFolderReachability {

// What each path is; a path silent for `PathProbe::kPatience` is `notAnswering`.
QFuture<PathProbe::Answers> check(const QStringList& paths);

} // namespace RecentFolderReachability
