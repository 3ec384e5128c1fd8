/*
 * Turns image files into another format as a job of the transfer queue. A request either becomes a
 * pending ImageConvertRequest or goes to startImageConvert, which wraps the work in a TransferJob.
 * When the job runs, performImageConvertWork starts the batch, feeds the job's progress and
 * afterwards records the outputs and reports failures. The continuations run on the main thread
 * and hold the model, the progress and the timer weakly, as each can be gone before the batch
 * ends.
 */
#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/FootprintsStore.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/FootprintTitle.h"
#include "Domain/Models/TransferJob.h"
#include "Domain/Support/FileNameBytes.h"
#include "Features/ImageConversion/ViewModels/ImageConvertOutcomeSummary.h"
#include "Infrastructure/ImageConversion/ImageConversionService.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QFileInfo>
#include <QPromise>
#include <QTimer>

namespace {

QString lastPathComponent(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

// Asks the service about each URL in turn; resolves true at the first image with several frames.
QFuture<bool> anyHasSeveralFrames(QList<QUrl> urls, qsizetype index)
{
    // Ends the recursion; an empty list resolves to false here without the service being asked.
    if (index == urls.size())
        return QtFuture::makeReadyFuture(false);
    // Both branches of the continuation return a future, so unwrap flattens the nested result into
    // one bool for the caller.
    return MainThread::relay(ImageConversionService::shared().sourceInfo(urls[index]))
        .then(MainThread::continuationContext(),
              [urls, index](const std::optional<ImageSourceInfo>& info) {
                  if (info && info->frameCount >= 2)
                      return QtFuture::makeReadyFuture(true);
                  // The next file is asked only once this one has answered. With frame counts 1, 4
                  // and 1 the second call resolves true and the third file is never asked.
                  return anyHasSeveralFrames(urls, index + 1);
              })
        .unwrap();
}

} // namespace

void FileListViewModel::requestImageConvert(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    setPendingImageConvert(ImageConvertRequest{QUuid::createUuid(), urls});
}

// Converts without a dialog request unless a file has several frames. In that case the same
// pending request as in requestImageConvert is raised, and the format given here is not carried
// into it.
QFuture<void> FileListViewModel::requestQuickConvert(const QList<QUrl>& urls, ImageFormat format)
{
    return anyHasSeveralFrames(urls, 0).then(
        MainThread::continuationContext(),
        [model = QPointer<FileListViewModel>(this), urls, format](bool severalFrames) {
            // The model can be destroyed while the frames are being counted.
            if (!model)
                return;
            if (severalFrames) {
                model->setPendingImageConvert(ImageConvertRequest{QUuid::createUuid(), urls});
                return;
            }
            model->startImageConvert(urls, ImageConvertOptions{format, 0.85, std::nullopt});
        });
}

void FileListViewModel::startImageConvert(const QList<QUrl>& urls,
                                          const ImageConvertOptions& options)
{
    if (urls.isEmpty())
        return;
    QStringList names;
    for (const QUrl& url : urls)
        names << lastPathComponent(url);
    const QPointer<FileListViewModel> model(this);
    auto* job = new TransferJob(
        FileTransferProgressKind::convert, makeFootprintTitle(FootprintKind::convertImage, names),
        [model, urls, options](TransferJob& running) -> QFuture<void> {
            // The job may start after the model is gone; it then finishes at once with nothing
            // converted.
            if (!model)
                return QtFuture::makeReadyFuture();
            return model->performImageConvertWork(urls, options, running.progress());
        });
    TransferCenter* center = AppRuntime::transferCenter();
    if (!center) {
        // Without a center nobody takes the job over, so it is freed here.
        delete job;
        return;
    }
    center->enqueue(job);
}

QFuture<void> FileListViewModel::performImageConvertWork(QList<QUrl> urls,
                                                         ImageConvertOptions options,
                                                         FileTransferProgress* progress)
{
    if (progress->kind() != FileTransferProgressKind::convert)
        progress->setKind(FileTransferProgressKind::convert);
    progress->start(urls.size());
    // Names the first file before any report has come in; an empty list has no name to show.
    progress->setCurrentFileName(
        urls.isEmpty() ? std::nullopt : std::optional(FileNameBytes::displayedName(urls.first())));

    const QPointer<FileTransferProgress> liveProgress(progress);
    // The converter calls this from its worker, so it touches nothing itself and only posts to the
    // main thread, where the progress is checked again.
    const auto report = [liveProgress, urls](int done, int total) {
        MainThread::post([liveProgress, urls, done, total] {
            if (!liveProgress)
                return;
            // The count only rises: a 3 handled after a 4 is ignored, so the progress never runs
            // backwards.
            if (done > liveProgress->completed())
                liveProgress->setCompleted(done);
            // The number done is also the index of the next file: with three files, done = 1 names
            // urls[1], the second. Once all are done the last name stays. The std::min keeps the
            // index inside the list should total exceed its size.
            if (done < total)
                liveProgress->setCurrentFileName(
                    FileNameBytes::displayedName(urls[std::min<qsizetype>(done, urls.size() - 1)]));
        });
    };

    // The queue's cancel reaches the converter through this poll, as the conversion runs on a
    // worker that knows nothing of the job. The poll belongs to the job's progress, not to this
    // model: closing the tab must not take the job's cancel with it.
    auto stop = std::make_shared<TransferCancellation>();
    // As a child of the progress the timer is destroyed with it, so it cannot poll a progress that
    // no longer exists.
    auto* watcher = new QTimer(progress);
    watcher->setInterval(m_imageConvertCancelPoll);
    connect(watcher, &QTimer::timeout, watcher, [liveProgress, stop, watcher] {
        if (liveProgress && liveProgress->isCancelled()) {
            // The flag is shared with the converter and is set once; after that there is nothing
            // left to poll for.
            stop->setFlag(true);
            watcher->stop();
        }
    });
    watcher->start();

    return MainThread::relay(
               ImageConversionService::shared().convertBatch(urls, options, report, stop))
        .then(MainThread::continuationContext(),
              [model = QPointer<FileListViewModel>(this),
               watcher = QPointer<QTimer>(watcher)](const QList<ConversionOutcome>& outcomes) {
                  // Null when the progress, and the timer with it, went first.
                  if (watcher) {
                      watcher->stop();
                      watcher->deleteLater();
                  }
                  // Only the recording needs the model; the error report below is given even when
                  // the model is gone.
                  if (model)
                      model->recordImageConversion(outcomes);
                  const ImageConvertOutcomeSummary summary(outcomes);
                  TransferCenter* center = AppRuntime::transferCenter();
                  if (!center)
                      return;
                  // Five outcomes with three successes leave 5 - 3 = 2 failures and give the
                  // partial message; five successes report nothing.
                  if (summary.successCount() == 0)
                      center->reportError(summary.allFailedMessage());
                  else if (outcomes.size() - summary.successCount() >= 1)
                      center->reportError(summary.partialMessage());
              });
}

void FileListViewModel::recordImageConversion(const QList<ConversionOutcome>& outcomes)
{
    QList<QUrl> outputs;
    for (const ConversionOutcome& outcome : outcomes) {
        if (const ConversionOutcome::Converted* converted = outcome.asConverted())
            outputs << converted->output;
    }
    // When no file was written there is nothing to undo and no new item to list.
    if (outputs.isEmpty())
        return;
    if (m_footprints) {
        QStringList names;
        QList<ReverseStep> steps;
        for (const QUrl& output : std::as_const(outputs)) {
            names << lastPathComponent(output);
            // Undoing a conversion puts the created file in the Trash; the step does not concern
            // the source image.
            steps << ReverseStep::trashCreated(output);
        }
        m_footprints->record(FootprintKind::convertImage,
                             makeFootprintTitle(FootprintKind::convertImage, names), steps);
    }
    // Queued, so the reload starts from the event loop after this call has returned, and is
    // dropped if the model is destroyed before then.
    QMetaObject::invokeMethod(
        this, [this] { reload(); }, Qt::QueuedConnection);
}
