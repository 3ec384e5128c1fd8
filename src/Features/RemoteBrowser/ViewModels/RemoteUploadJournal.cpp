#include "Features/RemoteBrowser/ViewModels/RemoteUploadJournal.h"

#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/DamagedFile.h"
#include "Infrastructure/Platform/DamagedStateNotices.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QSysInfo>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace RemoteUploadJournal {

namespace {

struct Entry {
    QString server;
    QString path;
    // The owner: its host and process, and the name of the lock file it holds while the upload
    // runs. Entries written before owners were noted have none.
    QString host;
    qint64 process = 0;
    QString lock;
};

QMutex journalMutex;

// The descriptor that holds one lock file, shared by the entries noted together; the lock goes
// with the last of them.
class HeldLock {
public:
    explicit HeldLock(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~HeldLock()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int m_descriptor;
};

// The uploads of this process that still run, by server and path, with the lock each holds (one
// of no descriptor where no lock could be taken).
QHash<QString, std::shared_ptr<HeldLock>> running;

QString runningKey(const QString& server, const QString& path)
{
    return server + QChar(0) + path;
}

QString journalPath()
{
    return AppFolders::applicationSupport() + QStringLiteral("/remote-uploads.json");
}

QString lockFolder()
{
    return AppFolders::applicationSupport() + QStringLiteral("/remote-upload-locks");
}

QByteArray lockPath(const QString& lock)
{
    return QFile::encodeName(lockFolder() + u'/' + lock);
}

// Held while one process reads and rewrites the journal, so that two processes never write over
// each other's entries. Without it (the data folder cannot be written) the journal is used as it
// is.
class JournalFileLock {
public:
    JournalFileLock()
    {
        const QByteArray path = QFile::encodeName(AppFolders::applicationSupport()
                                                  + QStringLiteral("/remote-uploads.lock"));
        m_descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_descriptor >= 0) {
            while (::flock(m_descriptor, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~JournalFileLock()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    JournalFileLock(const JournalFileLock&) = delete;
    JournalFileLock& operator=(const JournalFileLock&) = delete;

private:
    int m_descriptor = -1;
};

QList<Entry> readEntries()
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    QList<Entry> entries;
    bool damaged = error.error != QJsonParseError::NoError || !document.isArray();
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        Entry entry{object.value(QLatin1String("server")).toString(),
                    object.value(QLatin1String("path")).toString(),
                    object.value(QLatin1String("host")).toString(),
                    qint64(object.value(QLatin1String("pid")).toDouble()),
                    object.value(QLatin1String("lock")).toString()};
        if (entry.server.isEmpty() || entry.path.isEmpty() || entry.lock.contains(u'/')) {
            damaged = true;
            continue;
        }
        entries.append(entry);
    }
    if (damaged) {
        // The names it held are lost; keep the file for the user instead of writing over it.
        const QString aside = DamagedFile::moveAside(journalPath());
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("remote-uploads.json is damaged — moved to ")
                          + (aside.isEmpty() ? QStringLiteral("(nowhere: the move failed)") : aside)
                          + QStringLiteral("; temporaries it named stay on their servers"));
        DamagedStateNotices::shared().addKept(QStringLiteral("state.damaged.upload_journal %@"),
                                              journalPath(), aside);
    }
    return entries;
}

void writeEntries(const QList<Entry>& entries)
{
    QJsonArray array;
    for (const Entry& entry : entries) {
        QJsonObject object{{QStringLiteral("path"), entry.path},
                           {QStringLiteral("server"), entry.server}};
        if (!entry.host.isEmpty()) {
            object.insert(QStringLiteral("host"), entry.host);
            object.insert(QStringLiteral("pid"), double(entry.process));
        }
        if (!entry.lock.isEmpty())
            object.insert(QStringLiteral("lock"), entry.lock);
        array.append(object);
    }
    QDir().mkpath(AppFolders::applicationSupport());
    QSaveFile file(journalPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(array).toJson()) < 0
        || !file.commit())
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("remote-uploads.json write failed: ") + file.errorString());
}

bool isThisProcess(const Entry& entry)
{
    return entry.host == QSysInfo::machineHostName() && entry.process == qint64(::getpid());
}

// Whether the upload that wrote the temporary of `entry` still runs somewhere.
bool stillRuns(const Entry& entry)
{
    if (running.contains(runningKey(entry.server, entry.path)))
        return true;
    // What this process runs it knows; an entry of an earlier version names no owner.
    if (isThisProcess(entry) || entry.host.isEmpty())
        return false;
    if (!entry.lock.isEmpty()) {
        const int descriptor =
            ::open(lockPath(entry.lock).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor >= 0) {
            const int locked = ::flock(descriptor, LOCK_SH | LOCK_NB);
            const int error = errno;
            ::close(descriptor);
            if (locked == 0)
                return false;
            if (error == EWOULDBLOCK)
                return true;
        }
    }
    // No lock to test (it could not be made, or this file system keeps no locks): an owner on
    // this host runs while its process lives; one elsewhere cannot be asked, so its temporary
    // stays.
    if (entry.host != QSysInfo::machineHostName())
        return true;
    return entry.process > 0 && (::kill(pid_t(entry.process), 0) == 0 || errno == EPERM);
}

void letGo(const QString& key)
{
    running.remove(key);
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QStringList leftoversWhere(const QString& server, const std::function<bool(const Entry&)>& keep)
{
    QMutexLocker lock(&journalMutex);
    const JournalFileLock fileLock;
    QStringList paths;
    for (const Entry& entry : readEntries()) {
        if (entry.server == server && keep(entry) && !stillRuns(entry))
            paths.append(entry.path);
    }
    return paths;
}

} // namespace

void record(const QString& server, const QStringList& paths)
{
    QMutexLocker lock(&journalMutex);
    QStringList fresh;
    for (const QString& path : paths) {
        if (!running.contains(runningKey(server, path)) && !fresh.contains(path))
            fresh.append(path);
    }
    if (fresh.isEmpty())
        return;
    // The lock is made and held under the journal's lock, before the entries can be read: no
    // other process ever sees an entry without it, nor a lock file of no entry that is not held
    // yet.
    const JournalFileLock fileLock;
    QDir().mkpath(lockFolder());
    QString lockName = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".lock");
    int descriptor = ::open(lockPath(lockName).constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        lockName.clear();
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("remote upload lock not made: ")
                          + QString::fromLocal8Bit(std::strerror(errno)));
    } else if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        AppLog::notice(LogCategory::remoteConnection,
                       QStringLiteral("remote upload lock not taken: ")
                           + QString::fromLocal8Bit(std::strerror(errno)));
    }
    const auto held = std::make_shared<HeldLock>(descriptor);
    QList<Entry> entries = readEntries();
    for (const QString& path : fresh) {
        running.insert(runningKey(server, path), held);
        entries.append({server, path, QSysInfo::machineHostName(), qint64(::getpid()), lockName});
    }
    writeEntries(entries);
}

void release(const QString& server, const QString& path)
{
    QMutexLocker lock(&journalMutex);
    letGo(runningKey(server, path));
}

void forget(const QString& server, const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QMutexLocker lock(&journalMutex);
    for (const QString& path : paths)
        letGo(runningKey(server, path));
    const QSet<QString> gone(paths.begin(), paths.end());
    const JournalFileLock fileLock;
    QList<Entry> entries = readEntries();
    const qsizetype before = entries.size();
    QSet<QString> locks;
    entries.removeIf([&](const Entry& entry) {
        if (entry.server != server || !gone.contains(entry.path))
            return false;
        if (!entry.lock.isEmpty())
            locks.insert(entry.lock);
        return true;
    });
    if (entries.size() == before)
        return;
    // A lock noted with several entries goes with the last of them.
    for (const Entry& entry : entries)
        locks.remove(entry.lock);
    for (const QString& name : locks)
        ::unlink(lockPath(name).constData());
    writeEntries(entries);
}

QStringList leftovers(const QString& server, const QString& folder)
{
    QString normalised = folder;
    while (normalised.size() > 1 && normalised.endsWith(u'/'))
        normalised.chop(1);
    if (normalised == QStringLiteral("."))
        normalised.clear();
    return leftoversWhere(server,
                          [&](const Entry& entry) { return parentOf(entry.path) == normalised; });
}

QStringList leftovers(const QString& server)
{
    return leftoversWhere(server, [](const Entry&) { return true; });
}

void removeUnclaimedLocks()
{
    QMutexLocker lock(&journalMutex);
    const JournalFileLock fileLock;
    QSet<QString> named;
    for (const Entry& entry : readEntries())
        named.insert(entry.lock);
    const QStringList files = QDir(lockFolder()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& file : files) {
        if (named.contains(file))
            continue;
        const QByteArray path = lockPath(file);
        const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            continue;
        // Held: its upload runs, in this process or another, and its owner removes it. A file
        // system without locks cannot tell, so the file stays.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(path.constData());
            AppLog::notice(LogCategory::remoteConnection,
                           QStringLiteral("Removed a remote upload lock no entry names: ") + file);
        }
        ::close(descriptor);
    }
}

} // namespace RemoteUploadJournal
