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
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QSet>

#include <variant>

namespace {

// Failed items put back one by one while the job runs; the final reload shows the rest.
constexpr int maxItemsPutBackOneByOne = 20;

QString lastPathComponent(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

QStringList lastPathComponents(const QList<QUrl>& urls)
{
    QStringList names;
    names.reserve(urls.size());
    for (const QUrl& url : urls)
        names << lastPathComponent(url);
    return names;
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
    QList<QUrl> targets;
    QSet<QUrl> taken;
    for (const QUrl& url : urls) {
        if (!m_trashInFlight.contains(url) && !taken.contains(url)) {
            taken.insert(url);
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

    for (const QUrl& url : std::as_const(targets))
        m_trashInFlight.insert(url);
    removeItemsOptimistically(targets);

    const QPointer<FileListViewModel> model(this);
    auto* job =
        new TransferJob(FileTransferProgressKind::trash,
                        makeFootprintTitle(FootprintKind::trash, lastPathComponents(targets)),
                        [model, targets](TransferJob& running) -> QFuture<void> {
                            if (!model)
                                return QtFuture::makeReadyFuture();
                            return model->performTrashWork(targets, running.progress());
                        });
    job->setOnDiscard([model, targets] {
        if (!model)
            return;
        for (const QUrl& url : targets)
            model->m_trashInFlight.remove(url);
        QMetaObject::invokeMethod(
            model, [model] { model->reload(); }, Qt::QueuedConnection);
    });
    center->enqueue(job);
}

void FileListViewModel::removeItemsOptimistically(const QList<QUrl>& urls)
{
    const QSet<QUrl> gone(urls.cbegin(), urls.cend());
    QList<FileItem> kept = m_items;
    const FileItemUrlSet removed(gone);
    kept.removeIf([&removed](const FileItem& item) { return removed.contains(item); });
    setItems(kept);
    setSelectedItemIDs(m_selectedItemIDs - gone);
}

QFuture<void> FileListViewModel::performTrashWork(QList<QUrl> targets,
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
        [model, run](const Runner::Result& result) {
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
            if (!model)
                return;
            model->m_trashInFlight.remove(result.item);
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
              [model, run, targets, progress] {
                  TransferCenter* center = AppRuntime::transferCenter();
                  if (run->firstError && center)
                      center->reportError(*run->firstError);
                  progress->finish();
                  if (!model)
                      return QtFuture::makeReadyFuture();
                  if (!run->moved.isEmpty() && model->m_footprints) {
                      QStringList names;
                      QList<ReverseStep> steps;
                      for (const TrashedItem& item : std::as_const(run->moved)) {
                          names << lastPathComponent(item.original);
                          steps << ReverseStep::moveBack(*item.trashed, item.original);
                      }
                      model->m_footprints->record(FootprintKind::trash,
                                                  makeFootprintTitle(FootprintKind::trash, names),
                                                  steps);
                  }
                  for (const QUrl& url : targets)
                      model->m_trashInFlight.remove(url);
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
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return;
    for (const FileItem& item : std::as_const(m_items)) {
        if (item.url() == url)
            return;
    }
    const bool isUbiquitous = SystemFolderURLs::cloudDomainRoot(url).has_value();
    QList<FileItem> items = m_items;
    items.append(FileItemReader::read(url, isUbiquitous));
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
                   return repository->move(*item.trashed, item.original).then([] {
                       return std::monostate{};
                   });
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
