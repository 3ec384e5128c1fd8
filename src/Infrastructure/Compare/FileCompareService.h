#pragma once

#include "Domain/Models/FolderCompareResult.h"
#include "Domain/Models/TransferCancellation.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// Compares two files byte by byte, or two folder trees by relative path. Reads metadata and
// contents only; changes nothing. Each compare window makes its own; runs on its own worker, one
// request at a time, every call returning a future at once.
//
// Cancellation is cooperative: raising `cancellation` ends an operation with
// FileCompareError::cancelled at its next check (before each listed item, after the left tree,
// before each path of the walk, before each 1 MiB chunk pair).
class FileCompareService {
public:
    // Called on the worker with the relative path of each pair of equal-size files, just before
    // their contents are read.
    using Progress = std::function<void(const QString& relativePath)>;

    FileCompareService();

    // Whether two files are identical: two links by their stored destinations, two regular files
    // by size, then by content. Fails with FileCompareError::specialFile for anything else (a
    // folder included), and with the file system's error when an item cannot be read.
    QFuture<bool> compareFiles(const QUrl& first, const QUrl& second,
                               std::shared_ptr<TransferCancellation> cancellation = nullptr);

    // How two trees differ, path by path in plain string order, at most one difference per
    // path. A folder on one side only, or unreadable, is one difference; nothing beneath it is
    // listed. Fails with FileCompareError::cannotEnumerate when a root cannot be listed at all
    // (the left one named first); unreadable items below the roots are differences.
    QFuture<FolderCompareResult>
    compareFolders(const QUrl& left, const QUrl& right, bool includeHidden, Progress progress,
                   std::shared_ptr<TransferCancellation> cancellation = nullptr);

private:
    SerialQueue m_worker;
};
