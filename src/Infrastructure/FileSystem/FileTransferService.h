#pragma once

#include "Domain/Models/FileTransferOutcome.h"
#include "Domain/Models/FileTransferRequest.h"
#include "Domain/Models/FileTransferResolution.h"
#include "Infrastructure/FileSystem/CopyPacing.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QUrl>

#include <functional>

class FileTransferProgress;

// The local copy and move engine: carries out one request at a time on its own worker, up to four
// items at once, and returns what it transferred, skipped, failed or left undone. Per-item
// failures are collected in the outcome; only a rejected request (into itself, same location,
// not enough space) fails the future with a `FileTransferError`.
//
// Copies are written to a hidden ".<uuid>.tptmp" item beside the target and renamed into place
// without replacing; a cross-volume move removes its source only after the copy's size matches.
// A move within file systems renames the items on the destination's file system and copies the
// others, which stay where they are. What Replace replaces goes to the Trash, where Undo finds
// it. A job holds a bounded number of files open whatever its size: its items are written,
// flushed and named in batches.
class FileTransferService {
public:
    // Called on the engine's worker with the taken target; blocks that worker until the answer.
    using ConflictHandler = std::function<FileTransferResolution(const QUrl& existingTarget)>;

    // `pacing` says how a file's bytes are walked through (tests hold a copy midway).
    explicit FileTransferService(CopyPacing pacing = {});
    virtual ~FileTransferService();
    FileTransferService(const FileTransferService&) = delete;
    FileTransferService& operator=(const FileTransferService&) = delete;

    // Main thread. Reports into `progress` (on the main thread, while it exists: files, bytes
    // and pace) and reads its cancel flag. O(items) file-system work off the main thread.
    virtual QFuture<FileTransferOutcome> execute(const FileTransferRequest& request,
                                                 FileTransferProgress* progress,
                                                 ConflictHandler onConflict);

    // "<stem> copy.<ext>", then "<stem> copy 2.<ext>", ...: the first name in `folder` that is
    // free on disk and not in `reservedPaths`. Any thread.
    static QUrl uniqueCopyDestination(const QUrl& folder, const QString& name,
                                      const QSet<QString>& reservedPaths = {});
    // "<stem> (2).<ext>", "<stem> (3).<ext>", ...: the first free name in `folder`; never the
    // bare name. Any thread.
    static QUrl uniqueDestination(const QUrl& folder, const QString& name);

private:
    // The threads that write a job's items side by side; kept from job to job. Before the
    // queue, so that it outlives the job running there.
    QThreadPool m_workers;
    SerialQueue m_queue;
    CopyPacing m_pacing;
};
