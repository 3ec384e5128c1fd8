#pragma once

#include <QString>
#include <QtGlobal>

// The measure of one source of a copy or move: how many items it holds and how many bytes it
// takes, for the progress total, the capacity check and the check of a cross-volume move.
// Bounded: sizes cover at most 49,999 entries of a folder and counting stops at 200,000.
struct SourceScan {
    // Counting stops here: a count this high is not the whole folder.
    static constexpr qint64 countLimit = 200'000;

    // 1 for the item plus 1 per entry inside a folder, at most `countLimit`.
    qint64 fileCount = 1;
    // Disk space of the measured items (a folder's entries, not the folder itself).
    qint64 allocatedSize = 0;
    // Bytes of content of the measured items that are not folders.
    qint64 logicalSize = 0;
    // Both sizes cover the whole item.
    bool sizeComplete = true;

    // Measures the item at `path`; an unreadable item counts as one empty file. Any thread.
    static SourceScan of(const QString& path);

    bool operator==(const SourceScan&) const = default;
};

// Bytes of content of the item at `path` and of everything inside it, without limit; -1 when the
// item itself is unreadable. Any thread.
qint64 logicalSize(const QString& path);
