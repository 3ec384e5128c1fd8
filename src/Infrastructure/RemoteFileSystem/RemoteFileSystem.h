#pragma once

#include "Domain/Models/RemoteActivityLog.h"
#include "Domain/Models/RemoteFileEntry.h"
#include "Domain/Models/TransferCancellation.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Running byte count of the current file and its total size when known. Called from any thread.
using RemoteByteProgress = std::function<void(qint64 transferred, std::optional<qint64> total)>;

// Progress of a folder rename: items dealt with so far, items in the folder, and the display name
// of the item just dealt with (absent in the event before the first item).
struct RemoteDirectoryRenameEvent {
    int completed = 0;
    int total = 0;
    std::optional<QString> currentName;

    bool operator==(const RemoteDirectoryRenameEvent&) const = default;
};
using RemoteDirectoryRenameProgress = std::function<void(const RemoteDirectoryRenameEvent&)>;

// Activity lines of a client, callable from any thread.
using RemoteServerMessageHandler =
    std::function<void(const QString& message, RemoteActivityLog::Level level)>;

// The one interface of the SFTP, FTP/FTPS and S3 clients. Every operation runs on the client's
// own worker and returns a future; failures arrive as RemoteFileSystemError (a caller's own
// cancellation as FileTransferError::cancelled). Paths are absolute with "/" as separator.
//
// Names and paths are bytes, as local ones are (FileNameBytes): remote paths and listed names are
// the text form of the server's bytes, each name decoded by itself, so a name that is not valid
// UTF-8 reaches every later request with its own bytes; local files are named by URLs of the
// app's own or from outside (FileNameBytes::localPath) and reached by their bytes. Where a
// protocol's names are text (S3 keys), the client says how bytes that are not text are named.
// Callers call connect() first; disconnect() never fails and may be called at any time.
class RemoteFileSystem {
public:
    virtual ~RemoteFileSystem() = default;

    virtual QFuture<void> connect() = 0;
    // Children of the folder without "." and "..": folders first, then by name.
    virtual QFuture<QList<RemoteFileEntry>> listDirectory(const QString& path) = 0;
    virtual QFuture<QString> homeDirectory() = 0;
    virtual QFuture<void> disconnect() = 0;
    // Creates or replaces the local file with the remote file's bytes.
    virtual QFuture<void> downloadFile(const QString& remotePath, const QUrl& localUrl,
                                       RemoteByteProgress progress = {}) = 0;
    // Creates or replaces the remote file with the local file's bytes.
    virtual QFuture<void> uploadFile(const QUrl& localUrl, const QString& remotePath,
                                     RemoteByteProgress progress = {}) = 0;
    // As uploadFile, but makes a new file only: where the protocol can see to it (an S3
    // conditional write), it fails with RemoteFileSystemError::targetExists, replacing nothing,
    // when another client made the target meanwhile. Callers use it where uploads are atomic;
    // elsewhere they upload under a temporary name and look before they rename it into place.
    virtual QFuture<void> uploadNewFile(const QUrl& localUrl, const QString& remotePath,
                                        RemoteByteProgress progress = {})
    {
        return uploadFile(localUrl, remotePath, std::move(progress));
    }
    // Whether an upload that fails part-way leaves nothing under the target's name, by the
    // protocol itself (an S3 object appears only once complete). Where not, callers upload under
    // a temporary name and rename it into place once complete.
    virtual bool uploadsAreAtomic() const { return false; }
    virtual QFuture<bool> entryExists(const QString& path) = 0;
    // The size of the file at `path`; none when the server does not tell.
    virtual QFuture<std::optional<qint64>> fileSize(const QString& path) = 0;
    virtual QFuture<void> deleteFile(const QString& path) = 0;
    virtual QFuture<void> createDirectory(const QString& path) = 0;
    // Fails, where the server tells, when `to` exists.
    virtual QFuture<void> rename(const QString& from, const QString& to) = 0;
    // Renames `from` to `to`, replacing a file at `to`: in one step where the server can, so that
    // `to` is never missing; else by removing it first.
    virtual QFuture<void> renameReplacing(const QString& from, const QString& to) = 0;

    // A folder rename in one step through rename(): no progress events, and a raised cancellation
    // flag is not read. Clients that move folder contents one by one override it.
    virtual QFuture<void> renameDirectory(const QString& from, const QString& to,
                                          RemoteDirectoryRenameProgress progress = {},
                                          std::shared_ptr<TransferCancellation> cancellation = {})
    {
        Q_UNUSED(progress);
        Q_UNUSED(cancellation);
        return rename(from, to);
    }
};
