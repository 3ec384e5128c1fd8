#include "Infrastructure/FileSystem/FileTransferService.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/NoReplaceRename.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr qint64 kMeasuredEntries = 50'000;
constexpr qint64 kCountedEntries = 200'000;
constexpr int kItemsInFlight = 4;

// A failed system call on one item; becomes that item's failure text.
struct PosixFailure {
    int code;
};

[[noreturn]] void failWithErrno()
{
    throw PosixFailure{errno};
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

std::optional<struct stat> statOf(const QString& path)
{
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// Folders are compared as reached, through any symbolic link.
std::optional<struct stat> followedStatOf(const QString& path)
{
    struct stat info {};
    if (::stat(encoded(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

bool exists(const QString& path)
{
    return statOf(path).has_value();
}

// Two paths name the same place when their cleaned, composed forms are equal.
QString pathKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath())
        .normalized(QString::NormalizationForm_C);
}

QString childPath(const QUrl& folder, const QString& name)
{
    return QDir(folder.toLocalFile()).filePath(name);
}

QString lastComponent(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

// The item's volume, by device number; none when unreadable.
std::optional<dev_t> volumeOf(const QString& path)
{
    const auto info = statOf(path);
    return info ? std::optional(info->st_dev) : std::nullopt;
}

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

struct SourceScan {
    qint64 fileCount = 1;
    qint64 allocatedSize = 0;
    qint64 logicalSize = 0;
    bool sizeComplete = true;
};

SourceScan scan(const QString& path)
{
    SourceScan result;
    const auto info = statOf(path);
    if (!info)
        return result;
    if (!S_ISDIR(info->st_mode)) {
        result.allocatedSize = qint64(info->st_blocks) * 512;
        result.logicalSize = info->st_size;
        return result;
    }
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    qint64 count = 1;
    bool measuring = true;
    while (entries.hasNext()) {
        const QString entry = entries.next();
        if (count == kCountedEntries - 1)
            return {kCountedEntries, result.allocatedSize, result.logicalSize, false};
        if (measuring && count < kMeasuredEntries) {
            if (const auto entryInfo = statOf(entry)) {
                if (!S_ISDIR(entryInfo->st_mode))
                    result.logicalSize += entryInfo->st_size;
                result.allocatedSize += qint64(entryInfo->st_blocks) * 512;
            }
        } else {
            measuring = false;
        }
        ++count;
    }
    result.fileCount = count;
    result.sizeComplete = measuring;
    return result;
}

// Bytes of content of the item and everything inside it; -1 when the item is unreadable.
qint64 logicalSize(const QString& path)
{
    const auto info = statOf(path);
    if (!info)
        return -1;
    if (!S_ISDIR(info->st_mode))
        return info->st_size;
    qint64 total = 0;
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const auto entryInfo = statOf(entries.next());
        if (entryInfo && !S_ISDIR(entryInfo->st_mode))
            total += entryInfo->st_size;
    }
    return total;
}

void validate(const FileTransferRequest& request)
{
    const QString destination = request.destination.toLocalFile();
    const QString destinationKey = pathKey(destination);
    const auto destinationInfo = followedStatOf(destination);
    for (const QUrl& sourceUrl : request.sources) {
        const QString source = sourceUrl.toLocalFile();
        const QString sourceKey = pathKey(source);
        const auto sourceInfo = statOf(source);
        if (request.operation == FileTransferOperation::move) {
            const auto parentInfo = followedStatOf(QFileInfo(sourceKey).path());
            const bool sameFolder =
                parentInfo && destinationInfo && sameInode(*parentInfo, *destinationInfo);
            if (pathKey(childPath(request.destination, lastComponent(sourceUrl))) == sourceKey
                || sameFolder)
                throw FileTransferError::sameLocation();
        }
        if (destinationKey == sourceKey || destinationKey.startsWith(sourceKey + QLatin1Char('/')))
            throw FileTransferError::cannotMoveIntoSelfOrDescendant();
        // The same folder reached through another path (a symbolic link, a bind mount).
        if (sourceInfo && S_ISDIR(sourceInfo->st_mode)) {
            for (QString folder = QFileInfo(destination).canonicalFilePath(); !folder.isEmpty();
                 folder = folder == QLatin1String("/") ? QString() : QFileInfo(folder).path()) {
                const auto folderInfo = statOf(folder);
                if (folderInfo && sameInode(*folderInfo, *sourceInfo))
                    throw FileTransferError::cannotMoveIntoSelfOrDescendant();
            }
        }
    }
}

std::optional<qint64> availableCapacity(const QString& folder)
{
    struct statvfs info {};
    if (::statvfs(encoded(folder).constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

void preflightCapacity(const FileTransferRequest& request, const QList<SourceScan>& scans,
                       std::optional<dev_t> destinationVolume)
{
    qint64 required = 0;
    for (qsizetype i = 0; i < request.sources.size(); ++i) {
        if (request.operation == FileTransferOperation::move && destinationVolume
            && volumeOf(request.sources[i].toLocalFile()) == destinationVolume)
            continue;
        if (!scans[i].sizeComplete)
            return;
        required += scans[i].allocatedSize;
    }
    if (required <= 0)
        return;
    const QString destination = request.destination.toLocalFile();
    const std::optional<qint64> available = availableCapacity(destination);
    if (!available || *available >= required)
        return;
    AppLog::error(LogCategory::transfer,
                  QStringLiteral("Preflight blocked: required=%1 > available=%2 at volume of %3")
                      .arg(required)
                      .arg(*available)
                      .arg(QFileInfo(QFileInfo(destination).path()).fileName()));
    throw FileTransferError::insufficientSpace(required, *available);
}

void sweepTempFiles(const QString& folder)
{
    const QStringList leftovers = QDir(folder).entryList({QStringLiteral(".*.tptmp")},
                                                         QDir::AllEntries | QDir::Hidden
                                                             | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : leftovers) {
        const QString path = QDir(folder).filePath(name);
        const auto info = statOf(path);
        if (info && S_ISDIR(info->st_mode))
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

void removeItem(const QString& path)
{
    const auto info = statOf(path);
    if (!info)
        return;
    if (S_ISDIR(info->st_mode)) {
        if (!QDir(path).removeRecursively())
            throw PosixFailure{EACCES};
    } else if (::unlink(encoded(path).constData()) != 0) {
        failWithErrno();
    }
}

void copyFileContents(const QString& source, const QString& target, const struct stat& info)
{
    const int in = ::open(encoded(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        failWithErrno();
    const int out = ::open(encoded(target).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        throw PosixFailure{error};
    }
    auto fail = [&](int error) {
        ::close(in);
        ::close(out);
        throw PosixFailure{error};
    };
#if defined(__linux__)
    bool useCopyRange = true;
#endif
    char buffer[1 << 16];
    for (;;) {
        ssize_t done = -1;
#if defined(__linux__)
        if (useCopyRange) {
            done = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (done < 0
                && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                useCopyRange = false;
                continue;
            }
            if (done < 0)
                fail(errno);
            if (done == 0)
                break;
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
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(out, times);
    ::fchmod(out, info.st_mode & 07777);
    if (::close(out) != 0) {
        const int error = errno;
        ::close(in);
        throw PosixFailure{error};
    }
    ::close(in);
}

// Copies the tree at `source` to the new path `target`, one counter step per item, stopping
// before the next item once the job is cancelled. Symbolic links are copied as links.
void copyTree(const QString& source, const QString& target, const TransferCancellation& cancel,
              TransferProgressCounter& counter)
{
    if (cancel.flag())
        return;
    counter.add();
    const auto info = statOf(source);
    if (!info)
        failWithErrno();
    if (S_ISLNK(info->st_mode)) {
        QByteArray raw(PATH_MAX, '\0');
        const ssize_t length = ::readlink(encoded(source).constData(), raw.data(), raw.size());
        if (length < 0)
            failWithErrno();
        raw.truncate(length);
        if (::symlink(raw.constData(), encoded(target).constData()) != 0)
            failWithErrno();
        return;
    }
    if (S_ISDIR(info->st_mode)) {
        if (::mkdir(encoded(target).constData(), 0700) != 0)
            failWithErrno();
        const QStringList children = QDir(source).entryList(QDir::AllEntries | QDir::Hidden
                                                            | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : children)
            copyTree(QDir(source).filePath(name), QDir(target).filePath(name), cancel, counter);
        ::chmod(encoded(target).constData(), info->st_mode & 07777);
        return;
    }
    if (!S_ISREG(info->st_mode))
        throw PosixFailure{ENOTSUP};
    copyFileContents(source, target, *info);
}

// Puts `replacement` where `target` stands: a file or link replaces atomically; a folder is
// swapped in and the old one removed afterwards, so the target never goes missing.
void replaceItem(const QString& replacement, const QString& target)
{
    const QByteArray from = encoded(replacement);
    const QByteArray to = encoded(target);
    const auto targetInfo = statOf(target);
    if (!targetInfo) {
        if (const int error = NoReplaceRename::rename(replacement, target))
            throw PosixFailure{error};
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
            failWithErrno();
        return;
    }
    const QString aside = QFileInfo(target).dir().filePath(
        QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QStringLiteral(".tptmp"));
    if (::rename(to.constData(), encoded(aside).constData()) != 0)
        failWithErrno();
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::rename(encoded(aside).constData(), to.constData());
        throw PosixFailure{error};
    }
    removeItem(aside);
}

void atomicCopy(const QString& source, const QString& target, bool replacingExisting,
                const TransferCancellation& cancel, TransferProgressCounter& counter)
{
    const QString temporary = QFileInfo(target).dir().filePath(
        QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QStringLiteral(".tptmp"));
    auto discardTemporary = [&] {
        try {
            removeItem(temporary);
        } catch (const PosixFailure&) {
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
            throw PosixFailure{error};
        }
    } catch (...) {
        discardTemporary();
        throw;
    }
}

QString message(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FileTransferError& transferError) {
        if (transferError.errorCase() == FileTransferError::Case::insufficientSpace)
            return L10n::text("transfer.fail.no_space");
        if (transferError.errorCase() == FileTransferError::Case::verificationFailed)
            return L10n::text("transfer.fail.verification");
        return transferError.description();
    } catch (const PosixFailure& failure) {
        switch (failure.code) {
        case EPERM:
            return L10n::text("transfer.fail.sandbox");
        case ENOENT:
            return L10n::text("transfer.fail.not_found");
        case EACCES:
            return L10n::text("transfer.fail.permission");
        case ENOSPC:
            return L10n::text("transfer.fail.no_space");
        default:
            return NoReplaceRename::errorText(failure.code);
        }
    } catch (const std::exception& other) {
        return QString::fromLocal8Bit(other.what());
    }
}

struct WorkItem {
    qsizetype index = 0;
    QUrl source;
    QUrl destination;
    SourceScan scan;
    bool sameVolume = false;
};

enum class ItemStatus { succeeded, failed, cancelled };

struct ItemResult {
    ItemStatus status = ItemStatus::failed;
    TransferredItem item;
    FileTransferOutcome::FailedItem failure;
};

// The shared objects of one job that workers may touch.
struct JobContext {
    FileTransferOperation operation = FileTransferOperation::copy;
    std::shared_ptr<TransferCancellation> cancellation;
    std::shared_ptr<TransferProgressAggregate> aggregate;
    std::shared_ptr<TransferNameHolder> names;
};

ItemResult transferItem(const JobContext& job, const WorkItem& work, bool reportName)
{
    const QString source = work.source.toLocalFile();
    const QString destination = work.destination.toLocalFile();
    if (reportName)
        job.names->set(QFileInfo(source).fileName());
    auto counter = std::make_shared<TransferProgressCounter>();
    job.aggregate->beginItem(counter);
    const bool replacedExisting = exists(destination);
    ItemResult result;
    try {
        if (job.operation == FileTransferOperation::copy) {
            atomicCopy(source, destination, replacedExisting, *job.cancellation, *counter);
        } else if (work.sameVolume) {
            if (replacedExisting && exists(destination)) {
                replaceItem(source, destination);
            } else if (const int error = NoReplaceRename::rename(source, destination)) {
                throw PosixFailure{error};
            }
            counter->setValue(work.scan.fileCount);
        } else {
            atomicCopy(source, destination, replacedExisting, *job.cancellation, *counter);
            const qint64 copied = logicalSize(destination);
            const bool verified = (work.scan.sizeComplete && work.scan.logicalSize == copied)
                                  || logicalSize(source) == copied;
            if (!verified || copied < 0) {
                AppLog::error(LogCategory::transfer,
                              QStringLiteral("Verify size mismatch '%1': src=%2 dst=%3 "
                                             "preflight=%4 — 원본·사본 모두 보존")
                                  .arg(QFileInfo(source).fileName())
                                  .arg(logicalSize(source))
                                  .arg(copied)
                                  .arg(work.scan.sizeComplete
                                           ? QString::number(work.scan.logicalSize)
                                           : QStringLiteral("n/a")));
                throw FileTransferError::verificationFailed();
            }
            removeItem(source);
        }
        result.status = ItemStatus::succeeded;
        result.item = TransferredItem{work.source, work.destination, replacedExisting};
    } catch (const FileTransferError& error) {
        if (error.errorCase() == FileTransferError::Case::cancelled) {
            result.status = ItemStatus::cancelled;
        } else {
            result.failure = {work.source, message(std::current_exception())};
        }
    } catch (...) {
        result.failure = {work.source, message(std::current_exception())};
    }
    if (result.status == ItemStatus::succeeded)
        job.aggregate->commit(counter, work.scan.fileCount);
    else
        job.aggregate->abandon(counter);
    return result;
}

QString stemOf(const QString& name, QString* extension)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden item, not an extension.
    if (dot <= 0 || dot == name.size() - 1) {
        extension->clear();
        return name;
    }
    *extension = name.mid(dot + 1);
    return name.left(dot);
}

// Progress updates hop to the main thread and find the progress gone without harm.
void onProgress(QPointer<FileTransferProgress> progress,
                std::function<void(FileTransferProgress&)> change)
{
    MainThread::post([progress, change = std::move(change)] {
        if (progress)
            change(*progress);
    });
}

} // namespace

FileTransferService::FileTransferService()
    : m_queue(QStringLiteral("co.quenby.Tessaplume.fileTransfer"))
{
}

FileTransferService::~FileTransferService() = default;

QUrl FileTransferService::uniqueCopyDestination(const QUrl& folder, const QString& name,
                                                const QSet<QString>& reservedPaths)
{
    QString extension;
    const QString base = stemOf(name, &extension) + QStringLiteral(" copy");
    for (qint64 n = 1;; ++n) {
        QString candidate = n == 1 ? base : base + QLatin1Char(' ') + QString::number(n);
        if (!extension.isEmpty())
            candidate += QLatin1Char('.') + extension;
        const QString path = childPath(folder, candidate);
        if (!exists(path) && !reservedPaths.contains(pathKey(path)))
            return QUrl::fromLocalFile(path);
    }
}

QUrl FileTransferService::uniqueDestination(const QUrl& folder, const QString& name)
{
    QString extension;
    const QString stem = stemOf(name, &extension);
    for (qint64 n = 2;; ++n) {
        QString candidate = stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!extension.isEmpty())
            candidate += QLatin1Char('.') + extension;
        const QString path = childPath(folder, candidate);
        if (!exists(path))
            return QUrl::fromLocalFile(path);
    }
}

QFuture<FileTransferOutcome> FileTransferService::execute(const FileTransferRequest& request,
                                                          FileTransferProgress* progressObject,
                                                          ConflictHandler onConflict)
{
    QPointer<FileTransferProgress> progress(progressObject);
    JobContext job{request.operation, progressObject->cancellation(), progressObject->aggregate(),
                   progressObject->nameHolder()};
    // The publisher lives on the main thread with the progress; the worker only starts and
    // stops it.
    auto publisher = std::make_shared<QPointer<QTimer>>();
    return m_queue.async([request, progress, job, onConflict, publisher] {
        validate(request);
        onProgress(progress, [](FileTransferProgress& p) {
            // Preparing clears the cancel state; a cancel that came first must survive it.
            const bool cancelledEarly = p.isCancelled();
            p.beginPreparing();
            if (cancelledEarly)
                p.cancel();
        });
        const QString destination = request.destination.toLocalFile();
        QList<SourceScan> scans;
        for (const QUrl& source : request.sources)
            scans << scan(source.toLocalFile());
        const std::optional<dev_t> destinationVolume = volumeOf(destination);
        try {
            preflightCapacity(request, scans, destinationVolume);
        } catch (...) {
            onProgress(progress, [](FileTransferProgress& p) { p.finish(); });
            throw;
        }
        sweepTempFiles(destination);
        qint64 total = 0;
        for (const SourceScan& s : scans)
            total += s.fileCount;
        const int interval = total <= 1000 ? 100 : 250;
        onProgress(progress, [total, interval, publisher, job](FileTransferProgress& p) {
            p.beginTransfer(total);
            auto* timer = new QTimer(&p);
            QObject::connect(timer, &QTimer::timeout, &p, [&p, total, job] {
                const qint64 count = std::min(job.aggregate->progressCount(), total);
                p.setCompleted(count);
                if (const auto name = job.names->name(); name && name != p.currentFileName())
                    p.setCurrentFileName(name);
            });
            timer->start(interval);
            *publisher = timer;
        });

        // Plan: items whose target is free go in parallel; the rest wait for an answer.
        QSet<QString> reserved;
        QList<WorkItem> work;
        QList<WorkItem> conflicts;
        for (qsizetype i = 0; i < request.sources.size(); ++i) {
            const QUrl& source = request.sources[i];
            const QString target = childPath(request.destination, lastComponent(source));
            WorkItem item{i, source, QUrl::fromLocalFile(target), scans[i],
                          destinationVolume && volumeOf(source.toLocalFile()) == destinationVolume};
            if (request.operation == FileTransferOperation::copy
                && pathKey(source.toLocalFile()) == pathKey(target)) {
                item.destination =
                    uniqueCopyDestination(request.destination, lastComponent(source), reserved);
                reserved.insert(pathKey(item.destination.toLocalFile()));
                work << item;
            } else if (!exists(target) && !reserved.contains(pathKey(target))) {
                reserved.insert(pathKey(target));
                work << item;
            } else {
                conflicts << item;
            }
        }

        // At most four in flight, started in plan order; an item not yet started when the job
        // is cancelled never starts.
        QThreadPool pool;
        pool.setMaxThreadCount(kItemsInFlight);
        QList<QFuture<std::optional<ItemResult>>> running;
        for (const WorkItem& item : work) {
            running << QtConcurrent::run(&pool, [job, item]() -> std::optional<ItemResult> {
                if (job.cancellation->flag())
                    return std::nullopt;
                return transferItem(job, item, true);
            });
        }
        FileTransferOutcome outcome;
        bool cancelled = job.cancellation->flag();
        QList<QUrl> cancelledSources;
        for (qsizetype i = 0; i < running.size(); ++i) {
            const std::optional<ItemResult> result = running[i].result();
            if (!result || result->status == ItemStatus::cancelled) {
                cancelled = true;
                cancelledSources << work[i].source;
            } else if (result->status == ItemStatus::succeeded) {
                outcome.succeeded << result->item;
            } else {
                outcome.failed << result->failure;
            }
        }
        cancelled = cancelled || job.cancellation->flag();

        auto remainingFrom = [&](qsizetype firstConflict) {
            QList<QUrl> remaining = cancelledSources;
            for (qsizetype i = firstConflict; i < conflicts.size(); ++i)
                remaining << conflicts[i].source;
            // Request order.
            QList<QUrl> ordered;
            for (const QUrl& source : request.sources) {
                if (remaining.contains(source))
                    ordered << source;
            }
            return ordered;
        };

        if (cancelled) {
            outcome.cancelled = true;
            outcome.remaining = remainingFrom(0);
        } else {
            std::optional<FileTransferConflictPolicy> policyForAll;
            for (qsizetype i = 0; i < conflicts.size(); ++i) {
                if (job.cancellation->flag()) {
                    outcome.cancelled = true;
                    outcome.remaining = remainingFrom(i);
                    break;
                }
                WorkItem item = conflicts[i];
                job.names->set(lastComponent(item.source));
                FileTransferConflictPolicy policy;
                if (policyForAll) {
                    policy = *policyForAll;
                } else {
                    const FileTransferResolution answer = onConflict(item.destination);
                    policy = answer.policy;
                    if (answer.applyToAll)
                        policyForAll = policy;
                }
                if (policy == FileTransferConflictPolicy::skip) {
                    outcome.skipped << item.source;
                    job.aggregate->addCommitted(item.scan.fileCount);
                    continue;
                }
                if (policy == FileTransferConflictPolicy::keepBoth)
                    item.destination =
                        uniqueDestination(request.destination, lastComponent(item.source));
                const ItemResult result = transferItem(job, item, false);
                if (result.status == ItemStatus::cancelled) {
                    outcome.cancelled = true;
                    outcome.remaining = remainingFrom(i);
                    break;
                }
                if (result.status == ItemStatus::succeeded)
                    outcome.succeeded << result.item;
                else
                    outcome.failed << result.failure;
            }
        }

        const qint64 committed = job.aggregate->state().committed;
        onProgress(progress, [committed, publisher](FileTransferProgress& p) {
            if (*publisher)
                delete publisher->data();
            p.setCompleted(committed);
            p.finish();
        });
        return outcome;
    });
}
