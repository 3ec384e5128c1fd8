#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/BatchItemRunner.h"
#include "Common/Utilities/FootprintsStore.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/FileItemUrlSet.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/FootprintTitle.h"
#include "Domain/Models/TransferJob.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/ComputePool.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QSet>

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <variant>

namespace {

// Failed items put back one by one while the job runs; the final reload shows the rest.
constexpr int maxItemsPutBackOneByOne = 20;
// From this many URLs a selection is first checked for a run of listed items on the pool.
constexpr qsizetype checkedOnThePool = 4096;
constexpr qsizetype checkedPiece = 2048;

// Whether `url` names `item`, comparing names and paths instead of building the item's URL.
bool names(const QUrl& url, const FileItem& item)
{
    const QString path = FileItem::localPath(url);
    if (path.isNull())
        return false;
    return item.urlFileName() == QStringView(path).mid(path.lastIndexOf(u'/') + 1)
           && item.localPath() == path;
}

// Whether `urls` name the listed items from `first` on, one after the other: a select-all or a
// range, the usual large selection. Checked in pieces side by side on the pool, the caller taking
// part; each check reads memory the others do not, so the pieces hardly wait for each other.
bool namesRunFrom(const QList<FileItem>& items, qsizetype first, const QList<QUrl>& urls)
{
    if (first < 0 || first + urls.size() > items.size())
        return false;
    std::vector<qsizetype> starts;
    for (qsizetype start = 0; start < urls.size(); start += checkedPiece)
        starts.push_back(start);
    std::atomic<bool> differs = false;
    QtConcurrent::blockingMap(ComputePool::instance(), starts, [&](qsizetype start) {
        const qsizetype end = std::min(start + checkedPiece, urls.size());
        for (qsizetype index = start; index < end && !differs.load(std::memory_order_relaxed);
             ++index) {
            if (!names(urls.at(index), items.at(first + index)))
                differs = true;
        }
    });
    return !differs;
}

QString lastPathComponent(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

// The title names a single item and counts several, so only one name is read.
QString trashTitle(const QList<QUrl>& urls)
{
    return makeFootprintTitle(FootprintKind::trash, urls.size() == 1
                                                        ? QStringList{lastPathComponent(urls.first())}
                                                        : QStringList(urls.size()));
}

QString standardizedPath(const QString& path)
{
    return QDir::cleanPath(path);
}

// Per-run state of one Trash job; lives until the run's future ends.
struct TrashRun {
    QList<FileListViewModel::TrashedItem> moved;
    std::optional<QString> firstError;
    int putBackCount = 0;
    QPromise<void> done;
};

} // namespace

void FileListViewModel::moveToTrash(const QList<QUrl>& urls)
{
    // A selection arrives in display order: then one walk finds every item, without a set.
    std::optional<std::vector<qsizetype>> positions;
    if (m_trashInFlight.isEmpty())
        positions = positionsInOrder(m_items, urls);
    QList<QUrl> targets;
    if (positions) {
        targets = urls;
    } else {
        targets.reserve(urls.size());
        FileItemUrlSet taken;
        for (const QUrl& url : urls) {
            if (!isTrashInFlight(url) && taken.insert(url))
                targets << url;
        }
    }
    if (targets.isEmpty())
        return;
    // Trashing a trashed item again would record the Trash as its origin and lose the real one.
    if (isInsideTrash(targets)) {
        setPendingDeleteImmediately(targets);
        return;
    }

    // Hiding items that no job will ever bring back would lose them from view until the next
    // reload; without a queue nothing is hidden.
    TransferCenter* center = AppRuntime::transferCenter();
    if (!center)
        return;

    auto inFlight = std::make_shared<TrashInFlight>(TrashInFlight{targets, std::nullopt});
    m_trashInFlight << inFlight;
    if (positions)
        removeItemsAt(*positions, targets);
    else
        removeItemsOptimistically(inFlight->set());

    const QPointer<FileListViewModel> model(this);
    auto* job = new TransferJob(FileTransferProgressKind::trash, trashTitle(targets),
                                [model, targets, inFlight](TransferJob& running) -> QFuture<void> {
                                    if (!model)
                                        return QtFuture::makeReadyFuture();
                                    return model->performTrashWork(targets, inFlight,
                                                                   running.progress());
                                });
    job->setOnDiscard([model, inFlight] {
        if (!model)
            return;
        model->m_trashInFlight.removeOne(inFlight);
        QMetaObject::invokeMethod(
            model, [model] { model->reload(); }, Qt::QueuedConnection);
    });
    center->enqueue(job);
}

FileItemUrlSet& FileListViewModel::TrashInFlight::set()
{
    if (!urls) {
        urls.emplace();
        for (const QUrl& url : std::as_const(targets))
            urls->insert(url);
    }
    return *urls;
}

bool FileListViewModel::hasTrashInFlight() const
{
    return !m_trashInFlight.isEmpty();
}

bool FileListViewModel::isTrashInFlight(const FileItem& item) const
{
    return std::any_of(
        m_trashInFlight.cbegin(), m_trashInFlight.cend(),
        [&item](const std::shared_ptr<TrashInFlight>& job) { return job->set().contains(item); });
}

bool FileListViewModel::isTrashInFlight(const QUrl& url) const
{
    return std::any_of(
        m_trashInFlight.cbegin(), m_trashInFlight.cend(),
        [&url](const std::shared_ptr<TrashInFlight>& job) { return job->set().contains(url); });
}

std::optional<std::vector<qsizetype>>
FileListViewModel::positionsInOrder(const QList<FileItem>& items, const QList<QUrl>& urls)
{
    if (urls.size() >= checkedOnThePool) {
        const QString path = FileItem::localPath(urls.constFirst());
        const QStringView name = QStringView(path).mid(path.lastIndexOf(u'/') + 1);
        qsizetype first = 0;
        while (!path.isNull() && first < items.size() && items.at(first).urlFileName() != name)
            ++first;
        if (namesRunFrom(items, first, urls)) {
            std::vector<qsizetype> run(std::size_t(urls.size()));
            std::iota(run.begin(), run.end(), first);
            return run;
        }
    }
    std::vector<qsizetype> found;
    found.reserve(std::size_t(urls.size()));
    qsizetype next = 0;
    for (const QUrl& url : urls) {
        const QString path = FileItem::localPath(url);
        if (path.isNull())
            return std::nullopt;
        const QStringView name = QStringView(path).mid(path.lastIndexOf(u'/') + 1);
        while (next < items.size() && items.at(next).urlFileName() != name)
            ++next;
        if (next == items.size() || items.at(next).localPath() != path)
            return std::nullopt;
        found.push_back(next++);
    }
    return found;
}

bool FileListViewModel::selectsAllItems() const
{
    return !m_selectedItemIDsBuilt && m_wholeListing->constData() == m_items.constData()
           && m_wholeListing->size() == m_items.size();
}

void FileListViewModel::removeItemsAt(const std::vector<qsizetype>& positions,
                                      const QList<QUrl>& urls)
{
    QSet<QUrl> selection;
    if (!selectsAllItems() && selectionCount() > 0) {
        selection = selectedItemIDs();
        for (const QUrl& url : urls)
            selection.remove(url);
    }
    std::size_t next = 0;
    dropItems(
        [&](qsizetype position, const FileItem&) {
            if (next == positions.size() || positions[next] != position)
                return false;
            ++next;
            return true;
        },
        std::move(selection));
}

void FileListViewModel::removeItemsOptimistically(const FileItemUrlSet& gone)
{
    QSet<QUrl> selection;
    if (!selectsAllItems()) {
        for (const QUrl& id : selectedItemIDs()) {
            if (!gone.contains(id))
                selection.insert(id);
        }
    }
    dropItems([&gone](qsizetype, const FileItem& item) { return gone.contains(item); },
              std::move(selection));
}

void FileListViewModel::dropItems(const std::function<bool(qsizetype, const FileItem&)>& isGone,
                                  QSet<QUrl> selection)
{
    // A select-all of the listing keeps what is left selected: no URL for the removed.
    const bool allSelected = selectsAllItems();
    QList<FileItem> kept;
    kept.reserve(m_items.size());
    for (qsizetype position = 0; position < m_items.size(); ++position) {
        const FileItem& item = m_items.at(position);
        if (isGone(position, item))
            continue;
        kept << item;
        if (allSelected)
            selection.insert(item.url());
    }
    // The selection first: the listing then finds nothing of it to drop.
    setSelectedItemIDs(selection);
    setItems(kept);
}

QFuture<void> FileListViewModel::performTrashWork(QList<QUrl> targets,
                                                  std::shared_ptr<TrashInFlight> inFlight,
                                                  FileTransferProgress* progress)
{
    if (progress->kind() != FileTransferProgressKind::trash)
        progress->setKind(FileTransferProgressKind::trash);
    progress->start(targets.size());

    auto run = std::make_shared<TrashRun>();
    run->done.start();
    QFuture<void> finished = run->done.future();
    const QPointer<FileListViewModel> model(this);
    const std::shared_ptr<FileSystemRepositoryProtocol> repository = m_repository;

    using Runner = BatchItemRunner<QUrl, std::optional<QUrl>>;
    Runner::runAsync(
        targets, progress, {},
        [repository](const QUrl& url) { return repository->moveToTrash(url); }, &lastPathComponent,
        [model, run, inFlight](const Runner::Result& result) {
            if (result.outcome) {
                if (*result.outcome)
                    run->moved.append({result.item, **result.outcome});
                return;
            }
            const std::exception_ptr& failure = result.outcome.error();
            if (FileCommandFailure::isNoSuchFile(failure))
                return;
            const QString description = FileCommandFailure::describe(failure);
            AppLog::error(LogCategory::transfer,
                          QStringLiteral("moveToTrash failed: ") + description);
            if (!run->firstError)
                run->firstError = description;
            inFlight->set().remove(result.item);
            if (!model)
                return;
            if (run->putBackCount < maxItemsPutBackOneByOne) {
                ++run->putBackCount;
                model->reinsertItemAfterFailure(result.item);
            }
        })
        .then(MainThread::continuationContext(),
              [model, run, progress]() -> QFuture<void> {
                  if (model && progress->cancellation()->flag() && !run->moved.isEmpty())
                      return model->restoreTrashedAfterCancel(run->moved, progress)
                          .then([run](const QSet<QUrl>& restored) {
                              run->moved.removeIf([&restored](const TrashedItem& item) {
                                  return restored.contains(item.original);
                              });
                          });
                  return QtFuture::makeReadyFuture();
              })
        .unwrap()
        .then(MainThread::continuationContext(),
              [model, run, inFlight, progress] {
                  TransferCenter* center = AppRuntime::transferCenter();
                  if (run->firstError && center)
                      center->reportError(*run->firstError);
                  progress->finish();
                  if (!model)
                      return QtFuture::makeReadyFuture();
                  if (!run->moved.isEmpty() && model->m_footprints) {
                      QList<QUrl> originals;
                      QList<ReverseStep> steps;
                      originals.reserve(run->moved.size());
                      steps.reserve(run->moved.size());
                      for (const TrashedItem& item : std::as_const(run->moved)) {
                          originals << item.original;
                          steps << ReverseStep::moveBack(*item.trashed, item.original);
                      }
                      model->m_footprints->record(FootprintKind::trash, trashTitle(originals),
                                                  steps);
                  }
                  model->m_trashInFlight.removeOne(inFlight);
                  return model->reload();
              })
        .unwrap()
        .then([run] { run->done.finish(); });
    // A chain cut short (the model went away) drops `run`, whose promise then ends the job.
    return finished;
}

void FileListViewModel::reinsertItemAfterFailure(const QUrl& url)
{
    const QString path = url.toLocalFile();
    if (standardizedPath(QFileInfo(path).path()) != standardizedPath(m_currentURL.toLocalFile()))
        return;
    if (!FileStatus::exists(path))
        return;
    for (const FileItem& item : std::as_const(m_items)) {
        if (item.url() == url)
            return;
    }
    // Read as the listing reads it (Linux has no cloud placeholders), so it offers what the
    // listed item offered; only a launcher's Name waits for the listing after the job, since the
    // main thread opens no file.
    QList<FileItem> items = m_items;
    items.append(FileItemReader::read(url, false, FileItemReader::Launchers::skip));
    setItems(sorted(std::move(items), m_sortDescriptor));
}

QFuture<QSet<QUrl>> FileListViewModel::restoreTrashedAfterCancel(QList<TrashedItem> moved,
                                                                 FileTransferProgress* progress)
{
    progress->beginCancelRestorePhase(moved.size());
    struct RestoreRun {
        QSet<QUrl> restored;
        std::optional<QString> firstError;
    };
    auto run = std::make_shared<RestoreRun>();
    const std::shared_ptr<FileSystemRepositoryProtocol> repository = m_repository;

    using Runner = BatchItemRunner<TrashedItem, std::monostate>;
    Runner::Settings settings;
    settings.stopsOnCancel = false;
    return Runner::runAsync(
               moved, progress, settings,
               [repository](const TrashedItem& item) {
                   return MainThread::relay(repository->move(*item.trashed, item.original))
                       .then([] { return std::monostate{}; });
               },
               [](const TrashedItem& item) { return lastPathComponent(item.original); },
               [run](const Runner::Result& result) {
                   if (result.outcome) {
                       run->restored.insert(result.item.original);
                       return;
                   }
                   const QString description = FileCommandFailure::describe(result.outcome.error());
                   AppLog::error(LogCategory::transfer,
                                 QStringLiteral("restore after cancelled trash failed: ")
                                     + description);
                   if (!run->firstError)
                       run->firstError = description;
               })
        .then(MainThread::continuationContext(), [run] {
            if (run->firstError) {
                if (TransferCenter* center = AppRuntime::transferCenter())
                    center->reportError(*run->firstError);
            }
            return run->restored;
        });
}

QFuture<void> FileListViewModel::finishApplicationDelete(const QList<TrashedItem>& items)
{
    if (items.isEmpty())
        return QtFuture::makeReadyFuture();
    QList<ReverseStep> steps;
    QStringList names;
    for (const TrashedItem& item : items) {
        names << lastPathComponent(item.original);
        if (item.trashed)
            steps << ReverseStep::moveBack(*item.trashed, item.original);
    }
    if (!steps.isEmpty() && m_footprints)
        m_footprints->record(FootprintKind::appDelete,
                             makeFootprintTitle(FootprintKind::appDelete, names), steps);
    setSelectedItemIDs({});
    return reload();
}
