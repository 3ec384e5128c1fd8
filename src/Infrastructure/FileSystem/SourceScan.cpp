#include "Infrastructure/FileSystem/SourceScan.h"

#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/PosixError.h"

#include <sys/stat.h>

namespace {

constexpr qint64 kMeasuredEntries = 50'000;
constexpr qint64 kCountedEntries = SourceScan::countLimit;

// Calls `visit` with the status of every entry below the folder `path` (by names as bytes, so
// no entry is missed for its name) until it returns false. An unreadable folder is counted as
// empty.
template <typename Visit> bool walk(const QByteArray& path, Visit& visit)
{
    QList<QByteArray> names;
    try {
        names = DirectoryEntries::names(path);
    } catch (const PosixError&) {
        return true;
    }
    for (const QByteArray& name : names) {
        const QByteArray child = DirectoryEntries::join(path, name);
        struct stat info {};
        const bool known = ::lstat(child.constData(), &info) == 0;
        if (!visit(known ? &info : nullptr))
            return false;
        if (known && S_ISDIR(info.st_mode) && !walk(child, visit))
            return false;
    }
    return true;
}

} // namespace

SourceScan SourceScan::of(const QString& path)
{
    SourceScan result;
    const auto info = FileStatus::of(path);
    if (!info)
        return result;
    if (!S_ISDIR(info->st_mode)) {
        result.allocatedSize = qint64(info->st_blocks) * 512;
        result.logicalSize = info->st_size;
        return result;
    }
    qint64 count = 1;
    bool measuring = true;
    auto visit = [&](const struct stat* entryInfo) {
        if (count == kCountedEntries - 1)
            return false;
        if (measuring && count < kMeasuredEntries) {
            if (entryInfo) {
                if (!S_ISDIR(entryInfo->st_mode))
                    result.logicalSize += entryInfo->st_size;
                result.allocatedSize += qint64(entryInfo->st_blocks) * 512;
            }
        } else {
            measuring = false;
        }
        ++count;
        return true;
    };
    if (!walk(FileStatus::encoded(path), visit))
        return {kCountedEntries, result.allocatedSize, result.logicalSize, false};
    result.fileCount = count;
    result.sizeComplete = measuring;
    return result;
}

qint64 logicalSize(const QString& path)
{
    const auto info = FileStatus::of(path);
    if (!info)
        return -1;
    if (!S_ISDIR(info->st_mode))
        return info->st_size;
    qint64 total = 0;
    auto visit = [&](const struct stat* entryInfo) {
        if (entryInfo && !S_ISDIR(entryInfo->st_mode))
            total += entryInfo->st_size;
        return true;
    };
    walk(FileStatus::encoded(path), visit);
    return total;
}
