#include "Infrastructure/FileSystem/FileTransferService.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/AtomicCopy.h"
#include "Infrastructure/FileSystem/SourceScan.h"
#include "Infrastructure/FileSystem/TransferFailureText.h"
#include "Infrastructure/FileSystem/TransferTargetJournal.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/FileNameFit.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/KeptThreads.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/NoReplaceRename.h"
#include "Infrastructure/Platform/PosixError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kItemsInFlight = 4;

// Items written before their batch is flushed and named, each holding its temporary open: a
// quarter of the open files the process may hold (64 under a limit of 256, 256 under a desktop's
// usual 1,024), which leaves the rest to the app and to the files each item has open while it is
// written. Each batch costs one flush of the volume.
qsizetype itemsPerBatch()
{
    constexpr qsizetype kFewest = 16;
    constexpr qsizetype kMost = 4096;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMost;
    return std::clamp(qsizetype(limit.rlim_cur / 4), kFewest, kMost);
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
    const auto info = FileStatus::of(path);
    return info ? std::optional(info->st_dev) : std::nullopt;
}

// A relative path names a place under the process's working folder, as a system call reads it:
// the engine checks, plans, notes and writes only absolute paths, so that nothing it notes for
// later depends on where the app was started.
QUrl absoluteUrl(const QUrl& url)
{
    const QString path = url.toLocalFile();
    if (path.isEmpty() || path.startsWith(u'/'))
        return url;
    const std::unique_ptr<char, decltype(&std::free)> working(::getcwd(nullptr, 0), &std::free);
    if (!working)
        return url;
    return QUrl::fromLocalFile(FileNameBytes::toText(working.get()) + u'/' + path);
}

FileTransferRequest withAbsolutePaths(FileTransferRequest request)
{
    request.destination = absoluteUrl(request.destination);
    for (QUrl& source : request.sources)
        source = absoluteUrl(source);
    return request;
}

void validate(const FileTransferRequest& request)
{
    const QString destination = request.destination.toLocalFile();
    const QString destinationKey = pathKey(destination);
    const auto destinationInfo = FileStatus::followed(destination);
    for (const QUrl& sourceUrl : request.sources) {
        const QString source = sourceUrl.toLocalFile();
        const QString sourceKey = pathKey(source);
        const auto sourceInfo = FileStatus::of(source);
        if (request.operation != FileTransferOperation::copy) {
            const auto parentInfo = FileStatus::followed(QFileInfo(sourceKey).path());
            const bool sameFolder = parentInfo && destinationInfo
                                    && FileStatus::sameObject(*parentInfo, *destinationInfo);
            if (pathKey(childPath(request.destination, lastComponent(sourceUrl))) == sourceKey
                || sameFolder)
                throw FileTransferError::sameLocation();
        }
        if (destinationKey == sourceKey || destinationKey.startsWith(sourceKey + QLatin1Char('/')))
            throw FileTransferError::cannotMoveIntoSelfOrDescendant();
        // The same folder reached through another path (a symbolic link, a bind mount).
        if (sourceInfo && S_ISDIR(sourceInfo->st_mode)) {
            for (QString folder = FileStatus::canonical(destination); !folder.isEmpty();
                 folder = folder == QLatin1String("/") ? QString() : QFileInfo(folder).path()) {
                const auto folderInfo = FileStatus::of(folder);
                if (folderInfo && FileStatus::sameObject(*folderInfo, *sourceInfo))
                    throw FileTransferError::cannotMoveIntoSelfOrDescendant();
            }
        }
    }
}

std::optional<qint64> availableCapacity(const QString& folder)
{
    struct statvfs info {};
    if (::statvfs(FileStatus::encoded(folder).constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

void preflightCapacity(const FileTransferRequest& request, const QList<SourceScan>& scans,
                       std::optional<dev_t> destinationVolume)
{
    const std::optional<qint64> required =
        requiredBytes(request, scans, [&scans, destinationVolume](qsizetype i) {
            return destinationVolume && scans[i].volume == destinationVolume;
        });
    if (!required || *required <= 0)
        return;
    const QString destination = request.destination.toLocalFile();
    checkCapacity(*required, availableCapacity(destination), destination);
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
    // Where the item the transfer replaced went in the Trash.
    QString replacedInTrash;
};

// The shared objects of one job that workers may touch.
struct JobContext {
    FileTransferOperation operation = FileTransferOperation::copy;
    std::shared_ptr<TransferCancellation> cancellation;
    std::shared_ptr<TransferProgressAggregate> aggregate;
    std::shared_ptr<TransferNameHolder> names;
    CopyPacing pacing;
};

// The scan's count when it is complete: a copy holding another number of items fails.
std::optional<qint64> expectedItems(const SourceScan& scan)
{
    return scan.fileCount < SourceScan::countLimit ? std::optional(scan.fileCount) : std::nullopt;
}

// Whether `folder` is, or lies above, one of `sources` (real paths, so links cannot hide it).
bool holdsAnySource(const QString& folder, const QList<QUrl>& sources)
{
    const QString base = FileStatus::canonical(folder);
    if (base.isEmpty())
        return false;
    for (const QUrl& source : sources) {
        const QString path = FileStatus::canonical(source.toLocalFile());
        if (path == base || path.startsWith(base + u'/'))
            return true;
    }
    return false;
}

// A rename; false when the two places turn out to lie on different mounts after all.
bool moveWithinVolume(const WorkItem& work, bool replacedExisting, TransferProgressCounter& counter,
                      QString& replacedInTrash)
{
    const QString source = work.source.toLocalFile();
    const QString destination = work.destination.toLocalFile();
    if (replacedExisting && FileStatus::exists(destination)) {
        replacedInTrash = AtomicCopy::replaceItem(source, destination);
    } else if (const int error = NoReplaceRename::rename(source, destination)) {
        if (error == EXDEV)
            return false;
        throw PosixError(error);
    }
    counter.setValue(work.scan.fileCount);
    return true;
}

// A move across volumes removes its source only once the copy's size matches; on a mismatch
// both stay. Runs after the copy is flushed, named and its folder flushed.
void removeMovedSource(const WorkItem& work)
{
    const QString source = work.source.toLocalFile();
    const QString destination = work.destination.toLocalFile();
    const qint64 copied = logicalSize(destination);
    const bool verified = (work.scan.sizeComplete && work.scan.logicalSize == copied)
                          || logicalSize(source) == copied;
    // Two unreadable sizes are equal but prove nothing: the source stays.
    if (!verified || copied < 0) {
        AppLog::error(LogCategory::transfer,
                      QStringLiteral("Verify size mismatch '%1': src=%2 dst=%3 "
                                     "preflight=%4 — source and copy both kept")
                          .arg(QFileInfo(source).fileName())
                          .arg(logicalSize(source))
                          .arg(copied)
                          .arg(work.scan.sizeComplete ? QString::number(work.scan.logicalSize)
                                                      : QStringLiteral("n/a")));
        throw FileTransferError::verificationFailed();
    }
    AtomicCopy::removeItem(source);
}

// What a finished item adds to the bytes done: what was measured for the total (a rename writes
// nothing but is done all the same), else what it wrote.
qint64 plannedBytes(const SourceScan& scan, const TransferProgressCounter& counter)
{
    return scan.sizeComplete ? scan.logicalSize : counter.bytes();
}

// One item on its way through a batch: written under a temporary name while the batch's other
// items are written, then flushed with them, named, and (a move across volumes) its source
// removed. An item done in the first step (a rename within a volume) or failed has no copy.
struct BatchItem {
    WorkItem work;
    std::shared_ptr<TransferProgressCounter> counter;
    bool replacedExisting = false;
    std::unique_ptr<AtomicCopy::PendingCopy> pending;
    // Whether the item moves (else it is copied and its source stays).
    bool moves = false;
    bool removesSource = false;
    ItemResult result;
};

// Runs `step` for the item and turns what it throws into the item's failure or cancel.
template <typename Step> void guarded(BatchItem& item, Step&& step)
{
    try {
        step();
    } catch (const FileTransferError& error) {
        item.pending.reset();
        if (error.errorCase() == FileTransferError::Case::cancelled) {
            item.result.status = ItemStatus::cancelled;
        } else {
            item.result.status = ItemStatus::failed;
            item.result.failure = {item.work.source, transferFailureText(std::current_exception())};
        }
    } catch (...) {
        item.pending.reset();
        item.result.status = ItemStatus::failed;
        item.result.failure = {item.work.source, transferFailureText(std::current_exception())};
    }
}

// Whether an item's target may be taken by something there already: only when the user chose to
// replace it. A target planned as free that is taken meanwhile fails the item instead, since the
// rename into place never replaces.
enum class TargetTaken { fails, isReplaced };

// The first step, on a pool thread: a rename within a volume is done at once; a copy is
// written under its temporary name.
void writeItem(const JobContext& job, BatchItem& item, bool reportName, TargetTaken taken)
{
    const QString source = item.work.source.toLocalFile();
    const QString destination = item.work.destination.toLocalFile();
    if (reportName)
        job.names->set(QFileInfo(source).fileName());
    item.counter = std::make_shared<TransferProgressCounter>();
    job.aggregate->beginItem(item.counter);
    item.replacedExisting = taken == TargetTaken::isReplaced && FileStatus::exists(destination);
    item.result.status = ItemStatus::succeeded;
    item.moves =
        job.operation == FileTransferOperation::move
        || (job.operation == FileTransferOperation::moveWithinFileSystem && item.work.sameVolume);
    guarded(item, [&] {
        if (item.moves && item.work.sameVolume
            && moveWithinVolume(item.work, item.replacedExisting, *item.counter,
                                item.result.replacedInTrash))
            return;
        item.removesSource = item.moves;
        item.pending = AtomicCopy::writeTemporary(source, destination, *job.cancellation,
                                                  *item.counter, expectedItems(item.work.scan),
                                                  job.pacing);
    });
}

// Items written side by side by the engine's workers, each worker taking the next item itself,
// so that the pool wakes a worker once per batch, not per item.
struct Batch {
    std::vector<BatchItem> items;
    std::atomic<size_t> next = 0;

    // Writes every item, or marks it cancelled once the job is; returns when all are done.
    void write(const JobContext& job, QThreadPool& pool)
    {
        QList<QFuture<void>> writers;
        for (size_t worker = 0; worker < std::min<size_t>(kItemsInFlight, items.size()); ++worker) {
            writers << QtConcurrent::run(&pool, [this, job] {
                for (size_t i = next++; i < items.size(); i = next++) {
                    BatchItem& item = items[i];
                    if (job.cancellation->flag())
                        item.result.status = ItemStatus::cancelled;
                    else
                        writeItem(job, item, true, TargetTaken::fails);
                }
            });
        }
        for (QFuture<void>& writer : writers)
            writer.waitForFinished();
    }
};

// Carries written items to their end: one flush of the target volume for all their data, the
// renames, one flush of the target folder, and only then the removal of moved sources. A
// single file is flushed on its own, which is cheaper than the whole volume.
void finishItems(const JobContext& job, const QString& destinationFolder,
                 std::vector<BatchItem>& items)
{
    std::vector<BatchItem*> pending;
    for (BatchItem& item : items) {
        if (item.pending)
            pending.push_back(&item);
    }
    if (!pending.empty()) {
        bool flushed = true;
        try {
            if (pending.size() == 1)
                pending.front()->pending->flush();
            else
                AtomicCopy::flushVolumeOf(destinationFolder);
        } catch (...) {
            flushed = false;
            for (BatchItem* item : pending)
                guarded(*item, [] { throw; });
        }
        if (flushed) {
            for (BatchItem* item : pending) {
                guarded(*item, [item] {
                    item->result.replacedInTrash = item->pending->commit(item->replacedExisting);
                });
                item->pending.reset();
            }
            const int folderError = AtomicCopy::flushFolder(destinationFolder);
            for (BatchItem* item : pending) {
                if (item->removesSource && item->result.status == ItemStatus::succeeded)
                    guarded(*item, [item, folderError] {
                        // Names that may not survive a power cut: the moved source stays.
                        if (folderError != 0)
                            throw PosixError{folderError};
                        removeMovedSource(item->work);
                    });
            }
        }
    }
    for (BatchItem& item : items) {
        ItemResult& result = item.result;
        // Never started: the job was cancelled first.
        if (!item.counter)
            continue;
        if (result.status == ItemStatus::succeeded) {
            result.item = TransferredItem{
                item.work.source, item.work.destination, item.replacedExisting, !item.moves,
                result.replacedInTrash.isEmpty()
                    ? std::nullopt
                    : std::optional(QUrl::fromLocalFile(result.replacedInTrash))};
            job.aggregate->commit(item.counter, item.work.scan.fileCount,
                                  plannedBytes(item.work.scan, *item.counter));
        } else {
            job.aggregate->abandon(item.counter);
        }
    }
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

FileTransferService::FileTransferService(CopyPacing pacing)
    : m_queue(QStringLiteral("co.quenby.Tessaplume.fileTransfer"))
    , m_pacing(std::move(pacing))
{
    m_workers.setMaxThreadCount(kItemsInFlight);
    // Made now, so that a user's first copy, and one after a pause, starts on threads that are
    // there (new threads made it 5 to 7 ms slower on a busy machine).
    KeptThreads::start(m_workers);
    m_queue.async([] {});
}

FileTransferService::~FileTransferService() = default;

QUrl FileTransferService::uniqueCopyDestination(const QUrl& folder, const QString& name,
                                                const QSet<QString>& reservedPaths)
{
    QString extension;
    const QString stem = stemOf(name, &extension);
    const QString dotExtension = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    for (qint64 n = 1;; ++n) {
        // A long name gives up the end of its stem, never the marker or the extension.
        const QString marker =
            n == 1 ? QStringLiteral(" copy") : QStringLiteral(" copy ") + QString::number(n);
        const QString candidate = FileNameFit::fit(stem, marker + dotExtension);
        const QString path = childPath(folder, candidate);
        if (!FileStatus::exists(path) && !reservedPaths.contains(pathKey(path)))
            return QUrl::fromLocalFile(path);
    }
}

QUrl FileTransferService::uniqueDestination(const QUrl& folder, const QString& name)
{
    QString extension;
    const QString stem = stemOf(name, &extension);
    const QString dotExtension = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    for (qint64 n = 2;; ++n) {
        const QString candidate = FileNameFit::fit(stem, QStringLiteral(" (") + QString::number(n)
                                                             + QLatin1Char(')') + dotExtension);
        const QString path = childPath(folder, candidate);
        if (!FileStatus::exists(path))
            return QUrl::fromLocalFile(path);
    }
}

QFuture<FileTransferOutcome> FileTransferService::execute(const FileTransferRequest& asked,
                                                          FileTransferProgress* progressObject,
                                                          ConflictHandler onConflict)
{
    const FileTransferRequest request = withAbsolutePaths(asked);
    QPointer<FileTransferProgress> progress(progressObject);
    JobContext job{request.operation, progressObject->cancellation(), progressObject->aggregate(),
                   progressObject->nameHolder(), m_pacing};
    // The publisher lives on the main thread with the progress; the worker only starts and
    // stops it.
    auto publisher = std::make_shared<QPointer<QTimer>>();
    // Preparing clears the counts and the cancel state. Done here, before the worker starts, it
    // can never land after the worker's first counts (a loaded machine may run the whole job
    // before the main thread takes a posted step). A cancel that came first is not wiped out,
    // not even for a moment: the workers may already read it.
    if (progressObject->isCancelled()) {
        progressObject->setIsPreparing(true);
        progressObject->setIsActive(true);
    } else {
        progressObject->beginPreparing();
    }
    QThreadPool* pool = &m_workers;
    return m_queue.async([request, progress, job, onConflict, publisher, pool] {
        // The folders the job writes into are noted while it is checked and planned; no
        // temporary is made before the note is on disk. The note takes one of the job's own
        // threads, idle until the items start: the shared pool may be full of calls that wait
        // on a mount that stopped answering.
        const QString destination = request.destination.toLocalFile();
        QStringList written{destination};
        if (request.operation != FileTransferOperation::copy) {
            for (const QUrl& source : request.sources)
                written << QFileInfo(source.toLocalFile()).path();
        }
        QFuture<void> noted =
            QtConcurrent::run(pool, [written] { TransferTargetJournal::record(written); });
        try {
            validate(request);
        } catch (...) {
            onProgress(progress, [](FileTransferProgress& p) { p.finish(); });
            throw;
        }
        QList<SourceScan> scans;
        for (const QUrl& source : request.sources)
            scans << SourceScan::of(source.toLocalFile());
        const std::optional<dev_t> destinationVolume = volumeOf(destination);
        try {
            preflightCapacity(request, scans, destinationVolume);
        } catch (...) {
            onProgress(progress, [](FileTransferProgress& p) { p.finish(); });
            throw;
        }
        AtomicCopy::sweepTempFiles(destination);
        qint64 total = 0;
        // The bytes to write, when every source was measured whole; else the share follows the
        // item counts.
        qint64 totalBytes = 0;
        for (const SourceScan& s : scans) {
            total += s.fileCount;
            totalBytes = totalBytes >= 0 && s.sizeComplete ? totalBytes + s.logicalSize : -1;
        }
        totalBytes = std::max<qint64>(totalBytes, 0);
        const int interval = total <= 1000 ? 100 : 250;
        onProgress(progress, [total, totalBytes, interval, publisher](FileTransferProgress& p) {
            p.beginTransfer(total, totalBytes);
            auto* timer = new QTimer(&p);
            auto clock = std::make_shared<QElapsedTimer>();
            clock->start();
            QObject::connect(timer, &QTimer::timeout, &p,
                             [&p, clock] { p.publishFromCompanions(clock->elapsed()); });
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
            const QString targetKey = pathKey(target);
            WorkItem item{i, source, QUrl::fromLocalFile(target), scans[i],
                          destinationVolume && scans[i].volume == destinationVolume};
            if (request.operation == FileTransferOperation::copy
                && pathKey(source.toLocalFile()) == targetKey) {
                item.destination =
                    uniqueCopyDestination(request.destination, lastComponent(source), reserved);
                reserved.insert(pathKey(item.destination.toLocalFile()));
                work << item;
            } else if (!FileStatus::exists(target) && !reserved.contains(targetKey)) {
                reserved.insert(targetKey);
                work << item;
            } else {
                conflicts << item;
            }
        }

        // At most four in flight, started in plan order; an item not yet started when the job
        // is cancelled never starts. The items of a batch are all written before any is flushed
        // and named; each keeps its temporary open until then, so the job holds one batch's
        // worth of open files whatever its size.
        noted.waitForFinished();
        const qsizetype perBatch = itemsPerBatch();
        FileTransferOutcome outcome;
        QList<QUrl> cancelledSources;
        for (qsizetype first = 0; first < work.size(); first += perBatch) {
            Batch batch;
            batch.items.resize(size_t(std::min(perBatch, work.size() - first)));
            for (size_t i = 0; i < batch.items.size(); ++i)
                batch.items[i].work = work[first + qsizetype(i)];
            batch.write(job, *pool);
            finishItems(job, destination, batch.items);
            for (const BatchItem& item : batch.items) {
                const ItemResult& result = item.result;
                if (result.status == ItemStatus::cancelled)
                    cancelledSources << item.work.source;
                else if (result.status == ItemStatus::succeeded)
                    outcome.succeeded << result.item;
                else
                    outcome.failed << result.failure;
            }
        }
        const bool cancelled = !cancelledSources.isEmpty() || job.cancellation->flag();

        auto remainingFrom = [&](qsizetype firstConflict) {
            QSet<QUrl> remaining(cancelledSources.begin(), cancelledSources.end());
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
                    job.aggregate->addCommitted(item.scan.fileCount,
                                                item.scan.sizeComplete ? item.scan.logicalSize : 0);
                    continue;
                }
                // Replacing what this job itself put there, or a folder that holds one of the
                // job's own sources, would destroy the job's data: such targets are kept.
                if (policy == FileTransferConflictPolicy::replace
                    && (reserved.contains(pathKey(item.destination.toLocalFile()))
                        || holdsAnySource(item.destination.toLocalFile(), request.sources))) {
                    policy = FileTransferConflictPolicy::keepBoth;
                }
                if (policy == FileTransferConflictPolicy::keepBoth)
                    item.destination =
                        uniqueDestination(request.destination, lastComponent(item.source));
                std::vector<BatchItem> single(1);
                single.front().work = item;
                writeItem(job, single.front(), false, TargetTaken::isReplaced);
                finishItems(job, destination, single);
                const ItemResult& result = single.front().result;
                if (result.status == ItemStatus::cancelled) {
                    outcome.cancelled = true;
                    outcome.remaining = remainingFrom(i);
                    break;
                }
                if (result.status == ItemStatus::succeeded) {
                    outcome.succeeded << result.item;
                } else {
                    outcome.failed << result.failure;
                }
            }
        }

        const qint64 committed = job.aggregate->state().committed;
        onProgress(progress, [committed, publisher](FileTransferProgress& p) {
            if (*publisher)
                delete publisher->data();
            p.publishFromCompanions();
            p.setCompleted(committed);
            p.finish();
        });
        return outcome;
    });
}
