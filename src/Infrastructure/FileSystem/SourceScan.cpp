#include "Infrastructure/FileSystem/SourceScan.h"

#include "Infrastructure/Platform/FileStatus.h"

#include <QDir>
#include <QDirIterator>

namespace {

constexpr qint64 kMeasuredEntries = 50'000;
constexpr qint64 kCountedEntries = 200'000;

constexpr auto kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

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
    QDirIterator entries(path, kEverything, QDirIterator::Subdirectories);
    qint64 count = 1;
    bool measuring = true;
    while (entries.hasNext()) {
        const QString entry = entries.next();
        if (count == kCountedEntries - 1)
            return {kCountedEntries, result.allocatedSize, result.logicalSize, false};
        if (measuring && count < kMeasuredEntries) {
            if (const auto entryInfo = FileStatus::of(entry)) {
                if (!S_ISDIR(entryInfo->st_mode))
                    result.logicalSize += entryInfo->st_size;
                result.allocatedSize += qint64(entryInfo->st_blocks) * 512;
            }
        } else {
            measuring = false;
        }
        ++count;
    }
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
    QDirIterator entries(path, kEverything, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const auto entryInfo = FileStatus::of(entries.next());
        if (entryInfo && !S_ISDIR(entryInfo->st_mode))
            total += entryInfo->st_size;
    }
    return total;
}
