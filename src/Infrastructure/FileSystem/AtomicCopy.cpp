#include "Infrastructure/FileSystem/AtomicCopy.h"

#include "Domain/Models/FileTransferError.h"
#include "Infrastructure/Platform/ExtendedAttributeError.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/NoReplaceRename.h"
#include "Infrastructure/Platform/PosixError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tags and comments live in extended attributes and travel with the copy. A target that cannot
// hold them (another file system) still gets the contents.
void copyAttributes(const QString& source, const QString& target)
{
    using Links = ExtendedAttributes::Links;
    try {
        for (const QString& name : ExtendedAttributes::list(source, Links::noFollow)) {
            ExtendedAttributes::set(target, name,
                                    ExtendedAttributes::get(source, name, Links::noFollow),
                                    Links::noFollow);
        }
    } catch (const ExtendedAttributeError&) {
    }
}

// Bytes between two looks at the cancel flag and two progress updates: a second or less on any
// disk, and few enough system calls not to slow a large copy.
constexpr qint64 kCopyStep = qint64(32) << 20;

void copyFileContents(const QString& source, const QString& target, const struct stat& info,
                      const TransferCancellation& cancel, TransferProgressCounter& counter)
{
    const int in =
        ::open(FileStatus::encoded(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        throw PosixError::fromErrno();
    const int out = ::open(FileStatus::encoded(target).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        throw PosixError{error};
    }
    auto fail = [&](int error) {
        ::close(in);
        ::close(out);
        throw PosixError{error};
    };
#if defined(__linux__)
    bool useCopyRange = true;
#endif
    char buffer[1 << 16];
    qint64 copied = 0;
    qint64 sinceLook = 0;
    // Counts the bytes toward the item and stops a cancelled copy inside a large file.
    auto advance = [&](ssize_t bytes) {
        copied += bytes;
        sinceLook += bytes;
        if (sinceLook < kCopyStep)
            return;
        sinceLook = 0;
        if (cancel.flag()) {
            ::close(in);
            ::close(out);
            throw FileTransferError::cancelled();
        }
        if (info.st_size > 0)
            counter.setPartial(std::min(0.99, double(copied) / double(info.st_size)));
    };
    for (;;) {
        ssize_t done = -1;
#if defined(__linux__)
        if (useCopyRange) {
            done = ::copy_file_range(in, nullptr, out, nullptr, size_t(kCopyStep), 0);
            if (done < 0
                && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                useCopyRange = false;
                continue;
            }
            if (done < 0)
                fail(errno);
            if (done == 0)
                break;
            advance(done);
            continue;
        }
#endif
        done = ::read(in, buffer, sizeof buffer);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (done == 0)
            break;
        for (ssize_t written = 0; written < done;) {
            const ssize_t step = ::write(out, buffer + written, size_t(done - written));
            if (step < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
            }
            written += step;
        }
        advance(done);
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(out, times);
    ::fchmod(out, info.st_mode & 07777);
    if (::close(out) != 0) {
        const int error = errno;
        ::close(in);
        throw PosixError{error};
    }
    ::close(in);
}

// Copies the tree at `source` to the new path `target`, one counter step as each item starts and
// one unit of work done as it ends, stopping before the next item (or inside a large file) once
// the job is cancelled. Symbolic links are copied as links.
void copyTree(const QString& source, const QString& target, const TransferCancellation& cancel,
              TransferProgressCounter& counter)
{
    if (cancel.flag())
        return;
    counter.add();
    const auto info = FileStatus::of(source);
    if (!info)
        throw PosixError::fromErrno();
    if (S_ISLNK(info->st_mode)) {
        QByteArray raw(PATH_MAX, '\0');
        const ssize_t length =
            ::readlink(FileStatus::encoded(source).constData(), raw.data(), raw.size());
        if (length < 0)
            throw PosixError::fromErrno();
        raw.truncate(length);
        if (::symlink(raw.constData(), FileStatus::encoded(target).constData()) != 0)
            throw PosixError::fromErrno();
        counter.finishOne();
        return;
    }
    if (S_ISDIR(info->st_mode)) {
        if (::mkdir(FileStatus::encoded(target).constData(), 0700) != 0)
            throw PosixError::fromErrno();
        const QStringList children = QDir(source).entryList(QDir::AllEntries | QDir::Hidden
                                                            | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : children)
            copyTree(QDir(source).filePath(name), QDir(target).filePath(name), cancel, counter);
        copyAttributes(source, target);
        ::chmod(FileStatus::encoded(target).constData(), info->st_mode & 07777);
        counter.finishOne();
        return;
    }
    if (!S_ISREG(info->st_mode))
        throw PosixError{ENOTSUP};
    copyFileContents(source, target, *info, cancel, counter);
    copyAttributes(source, target);
    counter.finishOne();
}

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
    QMutexLocker lock(&claimedMutex);
    claimedPaths.remove(m_path);
}

void sweepTempFiles(const QString& folder)
{
    const QStringList leftovers = QDir(folder).entryList({QStringLiteral(".*.tptmp")},
                                                         QDir::AllEntries | QDir::Hidden
                                                             | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : leftovers) {
        const QString path = QDir(folder).filePath(name);
        {
            QMutexLocker lock(&claimedMutex);
            if (claimedPaths.contains(path))
                continue;
        }
        const auto info = FileStatus::of(path);
        if (info && S_ISDIR(info->st_mode))
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

void removeItem(const QString& path)
{
    const auto info = FileStatus::of(path);
    if (!info)
        return;
    if (S_ISDIR(info->st_mode)) {
        if (!QDir(path).removeRecursively())
            throw PosixError{EACCES};
    } else if (::unlink(FileStatus::encoded(path).constData()) != 0) {
        throw PosixError::fromErrno();
    }
}

// Puts `replacement` where `target` stands: a file or link replaces atomically; a folder is
// swapped in and the old one removed afterwards, so the target never goes missing.
void replaceItem(const QString& replacement, const QString& target)
{
    const QByteArray from = FileStatus::encoded(replacement);
    const QByteArray to = FileStatus::encoded(target);
    const auto targetInfo = FileStatus::of(target);
    if (!targetInfo) {
        if (const int error = NoReplaceRename::rename(replacement, target))
            throw PosixError{error};
        return;
    }
#if defined(__linux__)
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        removeItem(replacement);
        return;
    }
#endif
    if (!S_ISDIR(targetInfo->st_mode)) {
        if (::rename(from.constData(), to.constData()) != 0)
            throw PosixError::fromErrno();
        return;
    }
    const TemporaryClaim claim(target);
    const QString& aside = claim.path();
    if (::rename(to.constData(), FileStatus::encoded(aside).constData()) != 0)
        throw PosixError::fromErrno();
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::rename(FileStatus::encoded(aside).constData(), to.constData());
        throw PosixError{error};
    }
    removeItem(aside);
}

void copy(const QString& source, const QString& target, bool replacingExisting,
          const TransferCancellation& cancel, TransferProgressCounter& counter)
{
    const TemporaryClaim claim(target);
    const QString& temporary = claim.path();
    auto discardTemporary = [&] {
        try {
            removeItem(temporary);
        } catch (const PosixError&) {
        }
    };
    try {
        copyTree(source, temporary, cancel, counter);
    } catch (...) {
        discardTemporary();
        throw;
    }
    if (cancel.flag()) {
        discardTemporary();
        throw FileTransferError::cancelled();
    }
    try {
        if (replacingExisting) {
            replaceItem(temporary, target);
        } else if (const int error = NoReplaceRename::rename(temporary, target)) {
            throw PosixError{error};
        }
    } catch (...) {
        discardTemporary();
        throw;
    }
}

} // namespace AtomicCopy
