#include "Infrastructure/FileSystem/AtomicCopy.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Support/AppError.h"
#include "Infrastructure/FileSystem/FileCopyWorkers.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/ItemRemoval.h"
#include "Infrastructure/Platform/NoReplaceRename.h"
#include "Infrastructure/Platform/PosixError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

// Every extended attribute (tags, comments, the desktop's own) travels with the copy. A target
// that cannot hold them (another file system) still gets the contents.
void copyAttributes(int in, int out)
{
    QByteArray names(4096, '\0');
    ssize_t length = ::flistxattr(in, names.data(), size_t(names.size()));
    if (length < 0 && errno == ERANGE) {
        names.resize(65536);
        length = ::flistxattr(in, names.data(), size_t(names.size()));
    }
    if (length <= 0)
        return;
    QByteArray value(65536, '\0');
    for (const QByteArray& name : names.left(length).split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t size = ::fgetxattr(in, name.constData(), value.data(), size_t(value.size()));
        if (size >= 0)
            ::fsetxattr(out, name.constData(), value.constData(), size_t(size), 0);
    }
}

int openOrThrow(const QByteArray& path, int flags, mode_t mode = 0)
{
    const int descriptor = ::open(path.constData(), flags | O_CLOEXEC, mode);
    if (descriptor < 0)
        throw PosixError::fromErrno();
    return descriptor;
}

// Closes its descriptor on every way out.
struct Descriptor {
    int value = -1;
    ~Descriptor()
    {
        if (value >= 0)
            ::close(value);
    }
};

// Files from this size on start their write-back while they are written, a stretch at a time,
// so that the disk works while the rest of the file and the next files are copied; they are
// also the large files of a folder copy's own lane.
constexpr qint64 kEarlyWriteBackSize = qint64(1) << 20;
constexpr qint64 kWriteBackStretch = qint64(8) << 20;

// Files of one folder copy in flight at once: small ones, and beside them large ones, which
// mostly wait for the disk.
constexpr int kFilesInFlight = 4;
constexpr int kLargeFilesInFlight = 2;

void copyFileContents(const QByteArray& source, const QByteArray& target, const struct stat& info,
                      const TransferCancellation& cancel, TransferProgressCounter& counter,
                      const CopyPacing& pacing, AtomicCopy::TemporaryClaim* claim)
{
    const qint64 step = std::max<qint64>(pacing.stepBytes, 1);
    const Descriptor in{openOrThrow(source, O_RDONLY | O_NOFOLLOW)};
    Descriptor out{openOrThrow(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600)};
    if (claim)
        ::flock(out.value, LOCK_EX | LOCK_NB);
#if defined(__linux__)
    bool useCopyRange = true;
#endif
    char buffer[1 << 16];
    qint64 copied = 0;
    qint64 sinceLook = 0;
    qint64 writtenBack = 0;
    const bool writesBackEarly = info.st_size >= kEarlyWriteBackSize;
    auto startWriteBack = [&] {
#if defined(__linux__)
        ::sync_file_range(out.value, writtenBack, copied - writtenBack, SYNC_FILE_RANGE_WRITE);
#endif
        writtenBack = copied;
    };
    // Counts the bytes toward the item and stops a cancelled copy inside a large file.
    auto advance = [&](ssize_t bytes) {
        copied += bytes;
        sinceLook += bytes;
        counter.addBytes(bytes);
        if (writesBackEarly && copied - writtenBack >= kWriteBackStretch)
            startWriteBack();
        if (sinceLook < step)
            return;
        sinceLook = 0;
        if (cancel.flag())
            throw FileTransferError::cancelled();
        if (info.st_size > 0)
            counter.setPartial(std::min(0.99, double(copied) / double(info.st_size)));
        if (pacing.afterStep)
            pacing.afterStep(copied);
    };
    // A large file goes in stretches, so that its write-back starts early.
    const qint64 chunk = writesBackEarly ? std::min(step, kWriteBackStretch) : step;
    // Copies from the current offsets on: `length` bytes, or to the end of the source when
    // negative.
    auto copySpan = [&](qint64 length) {
        for (qint64 left = length; length < 0 || left > 0;) {
            const qint64 want = length < 0 ? chunk : std::min(chunk, left);
            ssize_t done = -1;
#if defined(__linux__)
            if (useCopyRange) {
                done = ::copy_file_range(in.value, nullptr, out.value, nullptr, size_t(want), 0);
                if (done < 0
                    && (errno == EXDEV || errno == ENOSYS || errno == EINVAL
                        || errno == EOPNOTSUPP)) {
                    useCopyRange = false;
                    continue;
                }
                if (done < 0)
                    throw PosixError::fromErrno();
                if (done == 0)
                    return;
                left -= done;
                advance(done);
                continue;
            }
#endif
            done = ::read(in.value, buffer,
                          size_t(std::min<qint64>({qint64(sizeof buffer), step, want})));
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                throw PosixError::fromErrno();
            }
            if (done == 0)
                return;
            for (ssize_t written = 0; written < done;) {
                const ssize_t step = ::write(out.value, buffer + written, size_t(done - written));
                if (step < 0) {
                    if (errno == EINTR)
                        continue;
                    throw PosixError::fromErrno();
                }
                written += step;
            }
            left -= done;
            advance(done);
        }
    };
    // A file with fewer blocks than its size has holes: only its data is copied, and the holes
    // stay holes in the copy, as `cp` keeps them (the kernel's copy would fill them with zeros).
    if (qint64(info.st_blocks) * 512 >= qint64(info.st_size)) {
        copySpan(-1);
    } else {
        off_t position = 0;
        for (;;) {
            const off_t data = ::lseek(in.value, position, SEEK_DATA);
            if (data < 0 && errno == ENXIO)
                break;
            // A file system that cannot tell holes: the whole file, as any other.
            const off_t hole = data < 0 ? -1 : ::lseek(in.value, data, SEEK_HOLE);
            if (data < 0 || hole < 0) {
                if (errno != EINVAL && errno != EOPNOTSUPP)
                    throw PosixError::fromErrno();
                if (::lseek(in.value, position, SEEK_SET) < 0
                    || ::lseek(out.value, position, SEEK_SET) < 0)
                    throw PosixError::fromErrno();
                copySpan(-1);
                position = ::lseek(in.value, 0, SEEK_CUR);
                break;
            }
            if (::lseek(in.value, data, SEEK_SET) < 0 || ::lseek(out.value, data, SEEK_SET) < 0)
                throw PosixError::fromErrno();
            // The hole before the data counts as done, as the scan counted it.
            advance(data - position);
            copySpan(hole - data);
            position = hole;
        }
        // A hole at the end has no data to write: the copy takes the source's length.
        const off_t end = ::lseek(in.value, 0, SEEK_END);
        if (end < 0 || ::ftruncate(out.value, std::max(end, position)) != 0)
            throw PosixError::fromErrno();
        advance(std::max<qint64>(end - position, 0));
    }
    copyAttributes(in.value, out.value);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(out.value, times);
    ::fchmod(out.value, info.st_mode & 07777);
    // The flush to disk comes later, once for every temporary of the job; the write-back starts
    // now, so that the flush finds little left to write. (Small files left to the flush, which
    // writes them from one thread, made a copy of 100 of them 2 ms slower on an idle machine.)
    if (copied > writtenBack)
        startWriteBack();
    const int descriptor = std::exchange(out.value, -1);
    // A claimed temporary stays locked through its descriptor until it has its name; the flush
    // then reports what a close would.
    if (claim)
        claim->adoptLock(descriptor);
    else if (::close(descriptor) != 0)
        throw PosixError::fromErrno();
}

void copyLink(const QByteArray& source, const QByteArray& target)
{
    QByteArray raw(PATH_MAX, '\0');
    const ssize_t length = ::readlink(source.constData(), raw.data(), raw.size());
    if (length < 0)
        throw PosixError::fromErrno();
    raw.truncate(length);
    if (::symlink(raw.constData(), target.constData()) != 0)
        throw PosixError::fromErrno();
}

// Copies the tree below a folder whose copy is made already: the walk makes the folders and the
// links on its own thread and hands the files to a few workers. Every item counts one step as it
// starts and one unit of work as it ends; nothing new starts once the job is cancelled or an item
// failed. Paths are bytes, so every entry is reached whatever its name. A folder's attributes and
// mode are set only once everything inside is written, since a read-only folder would refuse its
// files.
class FolderContentsCopy {
public:
    FolderContentsCopy(const TransferCancellation& cancel, TransferProgressCounter& counter,
                       const CopyPacing& pacing)
        : m_cancel(cancel)
        , m_counter(counter)
        , m_pacing(pacing)
        , m_workers(kFilesInFlight, kLargeFilesInFlight)
    {
    }

    // Copies what `source` holds into the new folder `target` and then finishes both (its
    // attributes, its mode, its unit of work).
    void copy(const QByteArray& source, const QByteArray& target, mode_t mode)
    {
        m_folders.push_back({source, target, mode});
        walk(source, target);
        m_workers.wait();
        if (m_cancel.flag())
            return;
        // Deepest first: a folder is finished after every folder inside it.
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
            const Descriptor in{openOrThrow(folder->source, O_RDONLY | O_DIRECTORY | O_NOFOLLOW)};
            const Descriptor out{openOrThrow(folder->target, O_RDONLY | O_DIRECTORY | O_NOFOLLOW)};
            copyAttributes(in.value, out.value);
            ::fchmod(out.value, folder->mode & 07777);
            m_counter.finishOne();
        }
    }

private:
    struct Folder {
        QByteArray source;
        QByteArray target;
        mode_t mode = 0;
    };

    // A folder's files are handed out before its subfolders are entered, so that a large file
    // beside them starts streaming to the disk at once instead of after the whole tree below.
    void walk(const QByteArray& source, const QByteArray& target)
    {
        std::vector<std::pair<QByteArray, mode_t>> subfolders;
        for (const QByteArray& name : DirectoryEntries::names(source)) {
            if (m_cancel.flag() || m_workers.failed())
                return;
            QByteArray from = DirectoryEntries::join(source, name);
            struct stat info {};
            if (::lstat(from.constData(), &info) != 0) {
                m_counter.add();
                throw PosixError::fromErrno();
            }
            if (S_ISDIR(info.st_mode)) {
                subfolders.emplace_back(name, info.st_mode);
                continue;
            }
            QByteArray to = DirectoryEntries::join(target, name);
            if (S_ISREG(info.st_mode)) {
                const auto lane = info.st_size >= kEarlyWriteBackSize
                                      ? FileCopyWorkers::Lane::largeFiles
                                      : FileCopyWorkers::Lane::smallFiles;
                m_workers.run(
                    [this, from = std::move(from), to = std::move(to), info] {
                        if (m_cancel.flag())
                            return;
                        m_counter.add();
                        copyFileContents(from, to, info, m_cancel, m_counter, m_pacing, nullptr);
                        m_counter.finishOne();
                    },
                    lane);
                continue;
            }
            m_counter.add();
            if (!S_ISLNK(info.st_mode))
                throw PosixError{ENOTSUP};
            copyLink(from, to);
            m_counter.finishOne();
        }
        for (const auto& [name, mode] : subfolders) {
            if (m_cancel.flag() || m_workers.failed())
                return;
            QByteArray from = DirectoryEntries::join(source, name);
            QByteArray to = DirectoryEntries::join(target, name);
            m_counter.add();
            if (::mkdir(to.constData(), 0700) != 0)
                throw PosixError::fromErrno();
            m_folders.push_back({from, to, mode});
            walk(from, to);
        }
    }

    const TransferCancellation& m_cancel;
    TransferProgressCounter& m_counter;
    const CopyPacing& m_pacing;
    std::vector<Folder> m_folders;
    // Last, so that it is gone (its copies waited for) before anything they use.
    FileCopyWorkers m_workers;
};

// Copies the item at `source` to the new path `target` (see FolderContentsCopy for a folder's
// insides). Symbolic links are copied as links. The top item, made for `claim`, is locked as
// soon as it exists.
void copyTree(const QByteArray& source, const QByteArray& target,
              const TransferCancellation& cancel, TransferProgressCounter& counter,
              const CopyPacing& pacing, AtomicCopy::TemporaryClaim& claim)
{
    if (cancel.flag())
        return;
    counter.add();
    struct stat info {};
    if (::lstat(source.constData(), &info) != 0)
        throw PosixError::fromErrno();
    if (S_ISLNK(info.st_mode)) {
        copyLink(source, target);
        counter.finishOne();
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(target.constData(), 0700) != 0)
            throw PosixError::fromErrno();
        claim.lock();
        FolderContentsCopy(cancel, counter, pacing).copy(source, target, info.st_mode);
        return;
    }
    if (!S_ISREG(info.st_mode))
        throw PosixError{ENOTSUP};
    copyFileContents(source, target, info, cancel, counter, pacing, &claim);
    counter.finishOne();
}

std::atomic<AtomicCopy::FolderSync> folderSync{&::fsync};

} // namespace

namespace AtomicCopy {

namespace {

QMutex claimedMutex;
QSet<QString> claimedPaths;

} // namespace

TemporaryClaim::TemporaryClaim(const QString& target)
    : m_path(QFileInfo(target).dir().filePath(
        QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QStringLiteral(".tptmp")))
{
    QMutexLocker lock(&claimedMutex);
    claimedPaths.insert(m_path);
}

TemporaryClaim::~TemporaryClaim()
{
    if (m_lock >= 0)
        ::close(m_lock);
    QMutexLocker lock(&claimedMutex);
    claimedPaths.remove(m_path);
}

void TemporaryClaim::adoptLock(int descriptor)
{
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = descriptor;
}

void TemporaryClaim::lock()
{
    if (m_lock >= 0)
        return;
    m_lock = ::open(FileStatus::encoded(m_path).constData(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_EX | LOCK_NB);
}

bool isTemporaryName(const QString& name)
{
    static const QRegularExpression form(QStringLiteral(
        "^\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.tptmp$"));
    return form.match(name).hasMatch();
}

void sweepTempFiles(const QString& folder)
{
    constexpr qint64 kUnlockableAgeSeconds = 60;
    // Read by the folder's bytes: QDir cannot enter a folder whose name is not text.
    QList<QByteArray> entries;
    try {
        entries = DirectoryEntries::names(FileStatus::encoded(folder));
    } catch (const PosixError&) {
        return;
    }
    for (const QByteArray& entry : std::as_const(entries)) {
        // The temporary form is ASCII: any other name is none of ours.
        const QString name = QString::fromLatin1(entry);
        if (!isTemporaryName(name))
            continue;
        const QString path = QDir(folder).filePath(name);
        {
            QMutexLocker lock(&claimedMutex);
            if (claimedPaths.contains(path))
                continue;
        }
        const QByteArray raw = FileStatus::encoded(path);
        const int descriptor =
            ::open(raw.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            // A link cannot be locked; it lives only for a moment before its rename.
            const auto info = FileStatus::of(path);
            if (errno == ELOOP && info && S_ISLNK(info->st_mode)
                && ::time(nullptr) - info->st_ctim.tv_sec > kUnlockableAgeSeconds)
                ::unlink(raw.constData());
            continue;
        }
        // Held by a job that still writes it, in this process or another: it stays.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            try {
                ItemRemoval::removeTree(raw);
            } catch (const PosixError&) {
            }
        }
        ::close(descriptor);
    }
}

void removeItem(const QString& path)
{
    ItemRemoval::removeTree(FileStatus::encoded(path));
}

QString replaceItem(const QString& replacement, const QString& target)
{
    if (!FileStatus::of(target)) {
        if (const int error = NoReplaceRename::rename(replacement, target))
            throw PosixError{error};
        return {};
    }
    // The old item steps into the Trash before the new one takes its name, so that whatever
    // fails it is either back in its place or in the Trash with its record, never lost: the name
    // is free only for the moment between the two renames.
    const FreedesktopTrash trash;
    const QString trashed = trash.trash(target);
    if (const int error = NoReplaceRename::rename(replacement, target)) {
        try {
            trash.restore(trashed, target);
        } catch (const AppError&) {
        }
        throw PosixError{error};
    }
    return trashed;
}

PendingCopy::PendingCopy(const QString& target)
    : m_claim(target)
    , m_target(target)
{
}

PendingCopy::~PendingCopy()
{
    if (m_committed)
        return;
    try {
        removeItem(temporary());
    } catch (const PosixError&) {
    }
}

void PendingCopy::flush() const
{
    struct stat info {};
    const QByteArray path = FileStatus::encoded(temporary());
    if (::lstat(path.constData(), &info) != 0)
        throw PosixError::fromErrno();
    // A link's text is written with its folder.
    if (S_ISLNK(info.st_mode))
        return;
    const Descriptor item{openOrThrow(path, O_RDONLY | O_NOFOLLOW)};
    // A whole tree: one flush of the file system, far cheaper than one per file.
    const int flushed = S_ISDIR(info.st_mode) ? ::syncfs(item.value) : ::fsync(item.value);
    if (flushed != 0)
        throw PosixError::fromErrno();
}

QString PendingCopy::commit(bool replacingExisting)
{
    QString trashed;
    if (replacingExisting)
        trashed = replaceItem(temporary(), m_target);
    else if (const int error = NoReplaceRename::rename(temporary(), m_target))
        throw PosixError{error};
    m_committed = true;
    return trashed;
}

std::unique_ptr<PendingCopy> writeTemporary(const QString& source, const QString& target,
                                            const TransferCancellation& cancel,
                                            TransferProgressCounter& counter,
                                            std::optional<qint64> expectedItems,
                                            const CopyPacing& pacing)
{
    auto pending = std::make_unique<PendingCopy>(target);
    const qint64 before = counter.value();
    copyTree(FileStatus::encoded(source), FileStatus::encoded(pending->temporary()), cancel,
             counter, pacing, pending->claim());
    if (cancel.flag())
        throw FileTransferError::cancelled();
    // Fewer or more items than measured: something was left out or the folder changed
    // meanwhile, and a copy that may be incomplete never takes the final name.
    if (expectedItems && counter.value() - before != *expectedItems)
        throw FileTransferError::incompleteCopy();
    return pending;
}

void flushVolumeOf(const QString& folder)
{
    const Descriptor handle{
        openOrThrow(FileStatus::encoded(folder), O_RDONLY | O_DIRECTORY)};
    if (::syncfs(handle.value) != 0)
        throw PosixError::fromErrno();
}

int flushFolder(const QString& folder)
{
    const int handle =
        ::open(FileStatus::encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return errno;
    const int error = folderSync.load()(handle) == 0 ? 0 : errno;
    ::close(handle);
    return error;
}

QString copy(const QString& source, const QString& target, bool replacingExisting,
             const TransferCancellation& cancel, TransferProgressCounter& counter,
             std::optional<qint64> expectedItems, const CopyPacing& pacing, FolderFlush flush)
{
    const std::unique_ptr<PendingCopy> pending =
        writeTemporary(source, target, cancel, counter, expectedItems, pacing);
    pending->flush();
    const QString trashed = pending->commit(replacingExisting);
    if (const int error = flushFolder(QFileInfo(target).path());
        error != 0 && flush == FolderFlush::required)
        throw PosixError{error};
    return trashed;
}

void setFolderSync(FolderSync sync)
{
    folderSync.store(sync ? sync : &::fsync);
}

} // namespace AtomicCopy
