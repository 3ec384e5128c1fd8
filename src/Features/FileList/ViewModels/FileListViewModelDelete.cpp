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
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <variant>

namespace {

// Rows of deleted items leave at least this often, and no more often on a long run.
constexpr qint64 removalInterval = 250;

QString lastPathComponent(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

} // namespace

void FileListViewModel::performImmediateDelete(const QList<QUrl>& urls)
{
    if (m_pendingDeleteImmediately)
        setPendingDeleteImmediately(std::nullopt);
    if (urls.isEmpty())
        return;
    TransferCenter* center = AppRuntime::transferCenter();
    if (!center)
        return;
    QStringList names;
    for (const QUrl& url : urls)
        names << lastPathComponent(url);
    const QPointer<FileListViewModel> model(this);
    center->enqueue(new TransferJob(FileTransferProgressKind::deleteImmediately,
                                    makeFootprintTitle(FootprintKind::permanentDelete, names),
                                    [model, urls](TransferJob& running) -> QFuture<void> {
                                        if (!model)
                                            return QtFuture::makeReadyFuture();
                                        return model->performDeleteWork(urls, running.progress());
                                    }));
}

QFuture<void> FileListViewModel::performDeleteWork(QList<QUrl> urls, FileTransferProgress* progress)
{
    if (progress->kind() != FileTransferProgressKind::deleteImmediately)
        progress->setKind(FileTransferProgressKind::deleteImmediately);
    progress->start(urls.size());
    // Items on their way out for good are no longer chosen for anything else; a listing that
    // keeps a selection would also have to carry it through every removal below.
    setSelectedItemIDs({});

    struct DeleteRun {
        QList<QUrl> deleted;
        std::optional<QString> firstError;
        // Deleted items still listed: their rows leave together, since each removal is a pass
        // over the whole listing.
        FileItemUrlSet unlisted;
        bool removalQueued = false;
        QElapsedTimer sinceRemoval;
    };
    auto run = std::make_shared<DeleteRun>();
    const QPointer<FileListViewModel> model(this);
    const auto removeUnlisted = [model, run] {
        run->removalQueued = false;
        run->sinceRemoval.start();
        if (model && !run->unlisted.isEmpty())
            model->removeItemsOptimistically(run->unlisted);
        run->unlisted = {};
    };
    const std::shared_ptr<FileSystemRepositoryProtocol> repository = m_repository;

    using Runner = BatchItemRunner<QUrl, std::monostate>;
    return Runner::runAsync(
               urls, progress, {},
               [repository](const QUrl& url) {
                   return MainThread::relay(repository->removeItem(url)).then([] {
                       return std::monostate{};
                   });
               },
               &lastPathComponent,
               [model, run, removeUnlisted](const Runner::Result& result) {
                   if (result.outcome) {
                       run->deleted << result.item;
                       run->unlisted.insert(result.item);
                       if (!run->removalQueued && model) {
                           // The next turn of the event loop takes what ended until then; on a
                           // long run, at most one pass per interval.
                           run->removalQueued = true;
                           const qint64 since = run->sinceRemoval.isValid()
                                                    ? run->sinceRemoval.elapsed()
                                                    : removalInterval;
                           QTimer::singleShot(std::max<qint64>(0, removalInterval - since), model,
                                              removeUnlisted);
                       }
                       return;
                   }
                   const QString description = FileCommandFailure::describe(result.outcome.error());
                   AppLog::error(LogCategory::transfer,
                                 QStringLiteral("performImmediateDelete failed: ") + description);
                   if (!run->firstError)
                       run->firstError = description;
               })
        .then(MainThread::continuationContext(),
              [model, run, removeUnlisted] {
                  removeUnlisted();
                  TransferCenter* center = AppRuntime::transferCenter();
                  if (run->firstError && center)
                      center->reportError(*run->firstError);
                  if (!model)
                      return QtFuture::makeReadyFuture();
                  if (!run->deleted.isEmpty() && model->m_footprints) {
                      QStringList names;
                      for (const QUrl& url : std::as_const(run->deleted))
                          names << lastPathComponent(url);
                      model->m_footprints->record(
                          FootprintKind::permanentDelete,
                          makeFootprintTitle(FootprintKind::permanentDelete, names), {});
                  }
                  model->setSelectedItemIDs({});
                  return model->reload();
              })
        .unwrap();
}
