/*
 * Resolves the log folder from a mutex-guarded override, falling back to AppFolders::logs() after
 * the lock is released.
 */
#include "Infrastructure/Logging/LogFolder.h"

#include "Infrastructure/Platform/AppFolders.h"

#include <QMutex>

namespace {

QMutex& overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& folderOverride()
{
    // Starts as a null string, which path() reads as no override set.
    static QString folder;
    return folder;
}

} // namespace

namespace LogFolder {

QString path()
{
    {
        QMutexLocker lock(&overrideMutex());
        if (!folderOverride().isNull())
            return folderOverride();
    }
    return AppFolders::logs();
}

void setOverride(const QString& folder)
{
    QMutexLocker lock(&overrideMutex());
    folderOverride() = folder;
}

} // namespace LogFolder
