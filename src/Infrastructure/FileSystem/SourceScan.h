#pragma once

#include "Domain/Models/FileTransferRequest.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

#include <sys/types.h>

// The measure of one source of a copy or move: how many items it holds and how many bytes it
// takes, for the progress total, the capacity check and the check of a cross-volume move.
// Bounded: sizes cover at most 49,999 entries of a folder and counting stops at 200,000.
// `requiredBytes` and `checkCapacity` are the capacity check before a job.
// How far a scan goes: sizes are measured while fewer than `measured` items are counted, and
// counting stops at `counted`.
struct SourceScanLimits {
    qint64 measured = 50'000;
    qint64 counted = 200'000;
};

struct SourceScan {
    using Limits = SourceScanLimits;
    // Counting stops here: a count this high is not the whole folder.
    static constexpr qint64 countLimit = SourceScanLimits().counted;

    // 1 for the item plus 1 per entry inside a folder, at most `countLimit`.
    qint64 fileCount = 1;
    // Disk space of the measured items (a folder's entries, not the folder itself).
    qint64 allocatedSize = 0;
    // Bytes of content of the measured items that are not folders.
    qint64 logicalSize = 0;
    // Both sizes cover the whole item.
    bool sizeComplete = true;
    // The device of the item's volume; none when the item is unreadable.
    std::optional<dev_t> volume;

    // Measures the item at `path`; an unreadable item counts as one empty file. Any thread.
    static SourceScan of(const QString& path, Limits limits = {});

    bool operator==(const SourceScan&) const = default;
};

// Bytes of content of the item at `path` and of everything inside it, without limit; -1 when the
// item itself is unreadable. Any thread.
qint64 logicalSize(const QString& path);

// The bytes a request needs on its destination's volume: the allocated sizes of its sources,
// except those of a move that stay on that volume (`staysOnVolume(i)`). Nothing when a counted
// source was too large to measure whole: the job then passes unchecked. Any thread.
std::optional<qint64> requiredBytes(const FileTransferRequest& request,
                                    const QList<SourceScan>& scans,
                                    const std::function<bool(qsizetype)>& staysOnVolume);

// Refuses a job whose `required` bytes exceed the `available` bytes of the volume of
// `destination` with FileTransferError::insufficientSpace, and logs it. Equal counts pass, and so
// does an unknown capacity. Any thread.
void checkCapacity(qint64 required, std::optional<qint64> available, const QString& destination);
