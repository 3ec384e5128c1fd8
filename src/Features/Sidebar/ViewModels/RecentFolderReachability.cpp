#include "Features/Sidebar/ViewModels/RecentFolderReachability.h"

#include "Infrastructure/Platform/BlockingWorkPool.h"

#include <QFileInfo>
#include <QtConcurrent>

namespace RecentFolderReachability {

QFuture<QSet<QString>> check(const QStringList& paths)
{
    return QtConcurrent::run(BlockingWorkPool::instance(), [paths] {
        QSet<QString> reachable;
        for (const QString& path : paths) {
            if (QFileInfo(path).isDir())
                reachable.insert(path);
        }
        return reachable;
    });
}

} // namespace RecentFolderReachability
