#pragma once

#include "Domain/Models/FileTransferResolution.h"
#include "Domain/Models/RemoteActivityLog.h"
#include "Domain/Models/TransferCancellation.h"

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class FileTransferProgress;
class RemoteFileSystem;

// The batch engine of one remote tab: downloads remote files and folders into a local folder and
// uploads local ones into a remote folder, one file at a time, with retries, two circuit breakers,
// a second pass for what failed, name-conflict questions and activity lines.
//
// Each run works on the shared thread pool and blocks only that worker: it waits there for the
// client and for every hop to the main thread (progress, log lines, conflict answers). The main
// thread never waits for a run. The engine keeps no state between runs; a tab runs one batch at a
// time (its progress object is its busy flag). Failures: FileTransferError::cancelled on a
// cancel, the client's error when a folder of a download cannot be listed; every other failure
// is logged and ends in the summary line.
//
// Uploads never leave a cut file under a target's name: each file goes to a hidden temporary
// ("." + a new UUID + ".tptmp") in the target's folder and is renamed into place only once complete
// and of the local file's size (replacing in one step where the server can); a failed or cancelled
// upload removes its temporary. Clients whose uploads are atomic by protocol (S3) write straight
// to the target. Nor does an upload replace what another client made under its name while it
// ran: without a replacement agreed, the target is looked at again before the rename (an atomic
// upload makes a new file only), and a taken one is asked about as at the start, or, in the retry
// pass, fails the file (RemoteFileSystemError::targetExists). A folder that refuses new files fails a new file with that reason; a
// replacement there is written over the file in place only when the user allows it when asked
// (ConflictReason::newFilesRefused), knowing that a cut transfer then leaves it incomplete.
//
// Names are bytes (FileNameBytes): local files and folders are read, listed and made by their
// names' bytes, from URLs of the app's own or from outside; a remote name keeps the bytes its
// listing gave it, locally too; activity lines and the progress show names as the lists do.
class RemoteTransferService {
public:
    enum class Direction { download, upload };

    struct DownloadItem {
        QString remotePath;
        QString name;
        bool isDirectory = false;
        bool operator==(const DownloadItem&) const = default;
    };

    struct UploadItem {
        QUrl localURL;
        bool isDirectory = false;
        bool operator==(const UploadItem&) const = default;
    };

    // Why a run asks: the target exists (replace, skip or keep both), or the target's folder
    // refuses new files, so a replacement can only write over the file in place (replace) or
    // skip it.
    enum class ConflictReason { exists, newFilesRefused };

    // The existing target of one file: the full local path (download) or remote path (upload).
    struct RemoteTransferConflict {
        QString displayPath;
        Direction direction = Direction::download;
        ConflictReason reason = ConflictReason::exists;
        bool operator==(const RemoteTransferConflict&) const = default;
    };

    // Called on the main thread; the run waits on its worker until the future has an answer.
    using ConflictHandler =
        std::function<QFuture<FileTransferResolution>(const RemoteTransferConflict&)>;
    // Called on the main thread; the run waits until it has returned.
    using LogHandler = std::function<void(const QString& message, RemoteActivityLog::Level)>;

    // The fixed pauses of a run; tests shorten them.
    struct Timings {
        std::chrono::milliseconds retryPauses[3] = {std::chrono::milliseconds(500),
                                                    std::chrono::milliseconds(1000),
                                                    std::chrono::milliseconds(2000)};
        std::chrono::milliseconds afterFile{30};
        std::chrono::milliseconds everyHundredFiles{500};
        std::chrono::milliseconds beforeRetryPass{2000};
        std::chrono::milliseconds afterRetryEntry{100};
    };

    RemoteTransferService();
    // `serverKey` names the server the runs write to ("sftp://user@host:22"), so that the
    // temporaries interrupted uploads left there are known as ours and removed by the next upload
    // into their folder or the next connection (removeInterruptedUploads), after a restart of the
    // app too (RemoteUploadJournal); without one they are removed only when the connection allows
    // at once.
    explicit RemoteTransferService(Timings timings, QString serverKey = {});

    // Cancels the runs of this engine as the end of their task would: each stops at its next check
    // point with FileTransferError::cancelled. Any thread; final.
    void cancelRunningTasks();

    QFuture<void> executeDownload(std::shared_ptr<RemoteFileSystem> fs, QList<DownloadItem> items,
                                  QUrl destination, QPointer<FileTransferProgress> progress,
                                  ConflictHandler onConflict, LogHandler onLog);

    QFuture<void> executeUpload(std::shared_ptr<RemoteFileSystem> fs, QList<UploadItem> items,
                                QString remoteDirectory, QPointer<FileTransferProgress> progress,
                                ConflictHandler onConflict, LogHandler onLog);

    // Removes from the server every temporary that interrupted uploads left there and whose
    // upload no longer runs (in any process), as far as the connection allows; the rest stay
    // noted. Then the upload locks that no noted temporary names go, unless held. Nothing
    // without a server key. Fails only when cancelled.
    QFuture<void> removeInterruptedUploads(std::shared_ptr<RemoteFileSystem> fs);

    // A failure that no retry can mend: lost permissions, missing files, unsupported operations.
    static bool isPermanentError(const std::exception& error);
    // A failure of the FTP data connection, by case or by its text.
    static bool isDataChannelFailure(const std::exception& error);
    // A server's refusal to create a file (no permission in its folder), by its text.
    static bool isCreationRefused(const std::exception& error);
    // The folder path and the name with one "/" between them; the name alone for an empty folder.
    static QString joinRemote(const QString& directory, const QString& name);
    // The first "stem (n).ext", n from 2, that the client does not report as existing; a failed
    // question takes the candidate. Blocks its (worker) thread on the client; throws
    // FileTransferError::cancelled as soon as `cancelled` says so, between and during questions.
    static QString uniqueRemoteDestination(const QString& directory, const QString& name,
                                           RemoteFileSystem& fs,
                                           const std::function<bool()>& cancelled = {});
    // The lower-cased text the failure classes look at.
    static QString descriptionText(const std::exception& error);
    // The text the user sees for `error`.
    static QString localizedDescription(const std::exception& error);

private:
    Timings m_timings;
    QString m_serverKey;
    std::shared_ptr<TransferCancellation> m_taskCancellation;
};
