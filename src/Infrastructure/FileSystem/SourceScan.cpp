#include "Infrastructure/FileSystem/SourceScan.h"

#include "Domain/Models/FileTransferError.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/PosixError.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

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

SourceScan SourceScan::of(const QString& path, Limits limits)
{
    SourceScan result;
    const auto info = FileStatus::of(path);
    if (!info)
        return result;
    result.volume = info->st_dev;
    if (!S_ISDIR(info->st_mode)) {
        result.allocatedSize = qint64(info->st_blocks) * 512;
        result.logicalSize = info->st_size;
        return result;
    }
    qint64 count = 1;
    bool measuring = true;
    auto visit = [&](const struct stat* entryInfo) {
        if (count == limits.counted - 1)
            return false;
        if (measuring && count < limits.measured) {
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
        return {limits.counted, result.allocatedSize, result.logicalSize, false, result.volume};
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

std::optional<qint64> requiredBytes(const FileTransferRequest& request,
                                    const QList<SourceScan>& scans,
                                    const std::function<bool(qsizetype)>& staysOnVolume)
{
    qint64 required = 0;
    for (qsizetype i = 0; i < request.sources.size() && i < scans.size(); ++i) {
        if (request.operation != FileTransferOperation::copy && staysOnVolume(i))
            continue;
        if (!scans[i].sizeComplete)
            return std::nullopt;
        required += scans[i].allocatedSize;
    }
    return required;
}

void checkCapacity(qint64 required, std::optional<qint64> available, const QString& destination)
{
    if (required <= 0 || !available || *available >= required)
        return;
    AppLog::error(LogCategory::transfer,
                  QStringLiteral("Preflight blocked: required=%1 > available=%2 at volume of %3")
                      .arg(required)
                      .arg(*available)
                      .arg(QFileInfo(QFileInfo(destination).path()).fileName()));
    throw FileTransferError::insufficientSpace(required, *available);
}
