#pragma once

#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/RemoteFileSystemError.h"
#include "Infrastructure/RemoteFileSystem/RemoteFileSystem.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPromise>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// A remote file system in memory whose failures the test scripts: each upload or download of a
// path may be made to fail a number of times with a chosen error. Answers at once, unless its
// downloads are held; any thread.
class InMemoryRemoteFileSystem : public RemoteFileSystem {
public:
    using ErrorMaker = std::function<RemoteFileSystemError()>;

    void addFile(const QString& path, const QByteArray& contents)
    {
        QMutexLocker lock(&m_mutex);
        m_files.insert(path, contents);
    }
    void addFolder(const QString& path)
    {
        QMutexLocker lock(&m_mutex);
        m_folders.insert(path);
    }
    // The next `times` transfers of `path` fail with `error`.
    void failTransfers(const QString& path, int times, ErrorMaker error)
    {
        QMutexLocker lock(&m_mutex);
        m_failures.insert(path, {times, std::move(error)});
    }
    // Every delete of `path` fails with `error`.
    void refuseDeletes(const QString& path, ErrorMaker error)
    {
        QMutexLocker lock(&m_mutex);
        m_refusedDeletes.insert(path, std::move(error));
    }
    // The next `times` listings fail with `error`.
    void failListings(int times, ErrorMaker error)
    {
        QMutexLocker lock(&m_mutex);
        m_listingFailure = {times, std::move(error)};
    }
    QByteArray file(const QString& path) const
    {
        QMutexLocker lock(&m_mutex);
        return m_files.value(path);
    }
    bool hasFile(const QString& path) const
    {
        QMutexLocker lock(&m_mutex);
        return m_files.contains(path);
    }
    int attempts(const QString& path) const
    {
        QMutexLocker lock(&m_mutex);
        return m_attempts.value(path);
    }

    QFuture<void> connect() override { return ok(); }
    QFuture<QList<RemoteFileEntry>> listDirectory(const QString& path) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_listingFailure.times > 0) {
            --m_listingFailure.times;
            return QtFuture::makeExceptionalFuture<QList<RemoteFileEntry>>(
                std::make_exception_ptr(m_listingFailure.error()));
        }
        QList<RemoteFileEntry> entries;
        const QString prefix = path.endsWith('/') ? path : path + '/';
        for (const QString& folder : m_folders) {
            if (folder.startsWith(prefix) && !folder.mid(prefix.size()).contains('/'))
                entries.append({folder, folder.mid(prefix.size()), true, {}, {}});
        }
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains('/'))
                entries.append({it.key(), it.key().mid(prefix.size()), false, it->size(), {}});
        }
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.isDirectory != b.isDirectory ? a.isDirectory : a.name < b.name;
        });
        return QtFuture::makeReadyFuture(entries);
    }
    QFuture<QString> homeDirectory() override { return QtFuture::makeReadyFuture(QString("/")); }
    QFuture<void> disconnect() override { return ok(); }
    QFuture<void> downloadFile(const QString& remotePath, const QUrl& localUrl,
                               RemoteByteProgress = {}) override
    {
        if (auto error = scriptedFailure(remotePath))
            return failed(*error);
        const auto write = [this, remotePath, localUrl] {
            QFile out(localUrl.toLocalFile());
            if (!out.open(QIODevice::WriteOnly))
                throw RemoteFileSystemError::other("cannot write");
            out.write(file(remotePath));
        };
        QMutexLocker lock(&m_mutex);
        if (m_downloadGate)
            return m_downloadGate->future().then(QtFuture::Launch::Sync, write);
        lock.unlock();
        try {
            write();
        } catch (const RemoteFileSystemError& error) {
            return failed(error);
        }
        return ok();
    }
    // Downloads wait until releaseDownloads(), which finishes them on the calling thread.
    void holdDownloads()
    {
        QMutexLocker lock(&m_mutex);
        m_downloadGate = std::make_shared<QPromise<void>>();
        m_downloadGate->start();
    }
    void releaseDownloads()
    {
        QMutexLocker lock(&m_mutex);
        const std::shared_ptr<QPromise<void>> gate = std::exchange(m_downloadGate, nullptr);
        lock.unlock();
        if (gate)
            gate->finish();
    }
    // From now on uploads are atomic, as S3's are: uploadNewFile() refuses a taken path.
    void makeUploadsAtomic()
    {
        QMutexLocker lock(&m_mutex);
        m_atomic = true;
    }
    bool uploadsAreAtomic() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_atomic;
    }
    // Runs at the start of every upload, with its path: another client's doings meanwhile.
    void whileUploading(std::function<void(const QString& path)> action)
    {
        QMutexLocker lock(&m_mutex);
        m_whileUploading = std::move(action);
    }
    QFuture<void> uploadNewFile(const QUrl& localUrl, const QString& remotePath,
                                RemoteByteProgress = {}) override
    {
        runWhileUploading(remotePath);
        if (hasFile(remotePath))
            return failed(RemoteFileSystemError::targetExists(remotePath));
        return store(localUrl, remotePath);
    }
    // An upload to a hidden ".<UUID>.tptmp" temporary counts, for the scripted failures and the
    // attempts, as one to the local file's name in the same folder.
    QFuture<void> uploadFile(const QUrl& localUrl, const QString& remotePath,
                             RemoteByteProgress = {}) override
    {
        runWhileUploading(remotePath);
        return store(localUrl, remotePath);
    }
    QFuture<void> store(const QUrl& localUrl, const QString& remotePath)
    {
        const QString name = remotePath.section('/', -1);
        const QString scripted = name.startsWith('.') && name.endsWith(".tptmp")
                                     ? remotePath.section('/', 0, -2) + '/' + localUrl.fileName()
                                     : remotePath;
        if (auto error = scriptedFailure(scripted))
            return failed(*error);
        QFile in(localUrl.toLocalFile());
        if (!in.open(QIODevice::ReadOnly))
            return failed(RemoteFileSystemError::other("no such file"));
        addFile(remotePath, in.readAll());
        return ok();
    }
    QFuture<bool> entryExists(const QString& path) override
    {
        QMutexLocker lock(&m_mutex);
        return QtFuture::makeReadyFuture(m_files.contains(path) || m_folders.contains(path));
    }
    QFuture<std::optional<qint64>> fileSize(const QString& path) override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_files.contains(path))
            return QtFuture::makeExceptionalFuture<std::optional<qint64>>(
                std::make_exception_ptr(RemoteFileSystemError::other("no such file")));
        return QtFuture::makeReadyFuture(std::optional<qint64>(m_files.value(path).size()));
    }
    // Removes the one path, as S3's delete of a folder's marker leaves what is in it.
    QFuture<void> deleteFile(const QString& path) override
    {
        QMutexLocker lock(&m_mutex);
        if (auto refused = m_refusedDeletes.find(path); refused != m_refusedDeletes.end())
            return failed((*refused)());
        m_files.remove(path);
        m_folders.remove(path);
        return ok();
    }
    QFuture<void> createDirectory(const QString& path) override
    {
        addFolder(path);
        return ok();
    }
    // Renames replace what is at their target from now on, as rclone's SFTP server and FTP
    // servers that rename with rename(2) do.
    void replaceOnRename()
    {
        QMutexLocker lock(&m_mutex);
        m_renameReplaces = true;
    }
    // Refuses an existing target, as OpenSSH's SFTP server does, unless replaceOnRename().
    QFuture<void> rename(const QString& from, const QString& to) override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_renameReplaces && (m_files.contains(to) || m_folders.contains(to)))
            return failed(RemoteFileSystemError::other("rename: target exists"));
        m_files.insert(to, m_files.take(from));
        return ok();
    }
    QFuture<void> renameReplacing(const QString& from, const QString& to) override
    {
        QMutexLocker lock(&m_mutex);
        m_files.insert(to, m_files.take(from));
        return ok();
    }

    // Moves every key under `from` one by one, as the S3 client does: an event before the first
    // and after each object; a raised flag stops it with FileTransferError::cancelled.
    QFuture<void> renameDirectory(const QString& from, const QString& to,
                                  RemoteDirectoryRenameProgress progress,
                                  std::shared_ptr<TransferCancellation> cancellation) override
    {
        QStringList keys;
        {
            QMutexLocker lock(&m_mutex);
            for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
                if (it.key().startsWith(from + '/'))
                    keys.append(it.key());
            }
        }
        keys.sort();
        if (progress)
            progress({0, int(keys.size()), std::nullopt});
        for (int i = 0; i < keys.size(); ++i) {
            if (cancellation && cancellation->flag())
                return QtFuture::makeExceptionalFuture<void>(
                    std::make_exception_ptr(FileTransferError::cancelled()));
            rename(keys[i], to + keys[i].mid(from.size()));
            if (progress)
                progress({i + 1, int(keys.size()), keys[i].section('/', -1)});
        }
        QMutexLocker lock(&m_mutex);
        m_folders.remove(from);
        m_folders.insert(to);
        return ok();
    }

private:
    void runWhileUploading(const QString& path)
    {
        QMutexLocker lock(&m_mutex);
        const auto action = m_whileUploading;
        lock.unlock();
        if (action)
            action(path);
    }

    struct Failure {
        int times = 0;
        ErrorMaker error;
    };

    std::optional<RemoteFileSystemError> scriptedFailure(const QString& path)
    {
        QMutexLocker lock(&m_mutex);
        ++m_attempts[path];
        auto it = m_failures.find(path);
        if (it == m_failures.end() || it->times == 0)
            return std::nullopt;
        --it->times;
        return it->error();
    }
    static QFuture<void> ok() { return QtFuture::makeReadyFuture(); }
    static QFuture<void> failed(const RemoteFileSystemError& error)
    {
        return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(error));
    }

    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_files;
    QSet<QString> m_folders;
    QHash<QString, Failure> m_failures;
    Failure m_listingFailure;
    QHash<QString, ErrorMaker> m_refusedDeletes;
    QHash<QString, int> m_attempts;
    std::shared_ptr<QPromise<void>> m_downloadGate;
    bool m_renameReplaces = false;
    bool m_atomic = false;
    std::function<void(const QString& path)> m_whileUploading;
};
