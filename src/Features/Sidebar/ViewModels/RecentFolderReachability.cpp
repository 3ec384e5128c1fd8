#include "Features/Sidebar/ViewModels/RecentFolderReachability.h"

namespace RecentFolderReachability {

QFuture<PathProbe::Answers> check(const QStringList& paths)
{
    return PathProbe::probe(paths);
}

} // namespace RecentFolderReachability
