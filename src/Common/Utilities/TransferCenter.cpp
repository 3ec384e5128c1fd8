/*
 * Runs transfer jobs one at a time from a list and collects what the user must see: an open
 * conflict, summaries and errors. A job enters through enqueue, pump starts its body, and a future
 * watcher ends it and calls pump again. For file transfers the engine's worker blocks on each
 * conflict until the main thread answers through a promise. The outcome then becomes undo steps,
 * and a summary or an error note where needed, before the job counts as ended. Promises still open
 * are tracked apart, so that destroying the centre can release a waiting worker.
 */
#include "Common/Utilities/TransferCenter.h"

#include "Common/Utilities/FootprintsStore.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/FootprintTitle.h"
#include "Domain/Models/TransferJob.h"
#include "Domain/Support/AppError.h"
#include "Infrastructure/FileSystem/FileTransferService.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QUnhandledException>

#include <mutex>

namespace {

using ResolutionPromise = std::shared_ptr<QPromise<FileTransferResolution>>;

// Given by askConflict when nothing can show a prompt, so the worker does not wait for an answer
// nobody can give.
const FileTransferResolution kUnattendedAnswer{FileTransferConflictPolicy::keepBoth, true};

ResolutionPromise startedPromise()
{
    auto promise = std::make_shared<QPromise<FileTransferResolution>>();
    promise->start();
    return promise;
}

// Also safe on a promise that was fulfilled or given up already: then it does nothing.
void fulfil(const ResolutionPromise& promise, const FileTransferResolution& resolution)
{
    // A promise can be reached twice, by its prompt and by the destructor's sweep; the first
    // answer wins.
    if (promise->future().isFinished())
        return;
    promise->addResult(resolution);
    promise->finish();
}

QStringList lastPathComponents(const QList<QUrl>& urls)
{
    QStringList names;
    names.reserve(urls.size());
    for (const QUrl& url : urls)
        names << QFileInfo(url.toLocalFile()).fileName();
    return names;
}

void logTransferFailure(const QString& description)
{
    AppLog::error(LogCategory::transfer, QStringLiteral("transfer failed: ") + description);
}

} // namespace

// Questions the worker may be waiting on, shared by the centre and the conflict callbacks so that
// it outlives the centre. The mutex guards both fields, which the worker and the main thread use.
// The promises are held weakly: a strong reference here would keep a dropped prompt's promise
// alive, and the worker would wait on.
struct TransferCenter::OpenAnswers {
    std::mutex mutex;
    bool closed = false;
    QList<std::weak_ptr<QPromise<FileTransferResolution>>> promises;
};

TransferCenter::TransferCenter(QObject* parent)
    : TransferCenter(std::make_unique<FileTransferService>(), parent)
{
}

TransferCenter::TransferCenter(std::unique_ptr<FileTransferService> service, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_openAnswers(std::make_shared<OpenAnswers>())
{
}

// The engine's worker is joined when the engine goes: the running job is told to stop, and every
// engine still waiting for an answer (a prompt, or a question not yet delivered because the
// event loop has ended) is answered "skip".
TransferCenter::~TransferCenter()
{
    for (TransferJob* job : std::as_const(m_jobs))
        job->progress()->cancellation()->setFlag(true);
    // A running body still reports into its job's progress until its future ends (a Trash job's
    // last steps run on the main thread): the job, which owns the progress, goes only then.
    // The watcher holds the job, so an application that ends before the body (its engine joined
    // by then) takes the job along.
    if (!m_jobs.isEmpty() && m_jobs.first()->state() == TransferJob::State::active) {
        TransferJob* running = m_jobs.first();
        if (QCoreApplication::instance()) {
            auto* ended = new QFutureWatcher<void>(QCoreApplication::instance());
            // Takes the job out of the centre's children, which are deleted with the centre.
            running->setParent(ended);
            // The context is `ended`, not the centre, so the call still comes after the centre is
            // gone.
            connect(ended, &QFutureWatcherBase::finished, ended, [ended, running] {
                delete running;
                ended->deleteLater();
            });
            ended->setFuture(m_runningBody);
        } else {
            delete running;
        }
    }
    m_pendingConflict.reset();
    // This must happen in the destructor's body, before the members and with them the engine are
    // destroyed: a worker still blocked on an answer could not be joined.
    std::lock_guard lock(m_openAnswers->mutex);
    m_openAnswers->closed = true;
    for (const auto& weakPromise : std::as_const(m_openAnswers->promises)) {
        if (ResolutionPromise promise = weakPromise.lock())
            fulfil(promise, {FileTransferConflictPolicy::skip, false});
    }
}

FootprintsStore* TransferCenter::footprints() const
{
    return m_footprints;
}

void TransferCenter::setFootprints(FootprintsStore* footprints)
{
    m_footprints = footprints;
}

// Takes ownership of the job. `m_running` stays true from the first enqueue until pump finds the
// list empty, so there is one chain of pump calls. With A and B added in a row, A starts the
// chain, B returns at the check, and B is started when A has ended.
void TransferCenter::enqueue(TransferJob* job)
{
    job->setParent(this);
    m_jobs.append(job);
    emit jobsChanged();
    if (m_running)
        return;
    m_running = true;
    // The centre may be destroyed before the posted call runs, hence the guarded pointer.
    MainThread::post([center = QPointer(this)] {
        if (center)
            center->pump();
    });
}

void TransferCenter::pump()
{
    // Repeats only to drop queued jobs that were cancelled. Once a job is started the function
    // returns, and the watcher makes the next call.
    while (!m_jobs.isEmpty()) {
        TransferJob* job = m_jobs.first();
        if (job->state() == TransferJob::State::queued && job->progress()->isCancelled()) {
            removeJob(job);
            continue;
        }
        job->setState(TransferJob::State::active);
        auto* watcher = new QFutureWatcher<void>(this);
        // A body's future that ends cancelled or with an error still ends the job.
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, job] {
            watcher->deleteLater();
            // The job must leave the front of the list before pump runs, or pump would start the
            // same job again.
            finishRunningJob(job);
            pump();
        });
        QFuture<void> body;
        try {
            body = job->runBody();
        } catch (...) {
            // A body that fails before it starts its work still ends its job.
            AppLog::error(LogCategory::transfer,
                          QStringLiteral("transfer job failed to start: ") + job->title());
            // A finished future lets the watcher end this job in the usual way, so the jobs behind
            // it still get their turn.
            body = QtFuture::makeReadyFuture();
        }
        // Kept for the destructor, which must know when a body still running has ended.
        m_runningBody = body;
        watcher->setFuture(body);
        return;
    }
    m_running = false;
}

void TransferCenter::finishRunningJob(TransferJob* job)
{
    m_runningBody = {};
    job->progress()->finish();
    job->setState(TransferJob::State::done);
    if (m_jobs.removeOne(job))
        emit jobsChanged();
    // Deletion waits for the event loop, since slots called by the signals above may still be
    // using the job.
    job->deleteLater();
}

// For jobs that never started: both pump and cancel check for the queued state first. A running
// job must go through finishRunningJob instead, because its watcher still holds the pointer.
void TransferCenter::removeJob(TransferJob* job)
{
    m_jobs.removeAll(job);
    emit jobsChanged();
    job->discard();
    job->deleteLater();
}

void TransferCenter::enqueueTransfer(const FileTransferRequest& request,
                                     FileTransferProgressKind kind, const QString& title)
{
    // The request is captured by value because the body may run long after this call returns. If
    // the centre is gone by then, a finished future ends the job without any work.
    auto* job = new TransferJob(
        kind, title, [center = QPointer(this), request](TransferJob& job) -> QFuture<void> {
            if (!center)
                return QtFuture::makeReadyFuture();
            return center->runTransfer(job, request);
        });
    enqueue(job);
}

// Starts the engine and returns a future that ends only after concludeTransfer has run. The job
// therefore stays active, and the next one waits, until undo steps and notes are recorded.
QFuture<void> TransferCenter::runTransfer(TransferJob& job, const FileTransferRequest& request)
{
    job.progress()->setKind(job.kind());
    const qint64 sourceCount = request.sources.size();
    // Runs on the engine's worker and holds it until the main thread answers.
    auto onConflict = [center = QPointer(this), sourceCount,
                       open = m_openAnswers](const QUrl& url) {
        ResolutionPromise answer = startedPromise();
        // Taken before the promise is moved into the posted call below.
        QFuture<FileTransferResolution> future = answer->future();
        {
            // Checking `closed` and adding the promise under one lock leaves no gap: either the
            // destructor finds this promise in the list and answers it, or this code sees `closed`
            // and returns "skip" itself.
            std::lock_guard lock(open->mutex);
            if (open->closed)
                return FileTransferResolution{FileTransferConflictPolicy::skip, false};
            open->promises.append(answer);
        }
        // The worker keeps only the future: an answer nobody gives cancels it.
        MainThread::post([center, url, sourceCount, answer = std::move(answer)] {
            if (!center) {
                fulfil(answer, {FileTransferConflictPolicy::skip, false});
                return;
            }
            center->askConflict(url, sourceCount, answer);
        });
        // Blocks the calling thread, so it must not be the main thread, where the answer is given.
        future.waitForFinished();
        {
            std::lock_guard lock(open->mutex);
            // An answered promise may still be held for a moment on the main thread; its entry
            // then goes at a later question. Until then it does no harm, as fulfil ignores a
            // finished promise.
            open->promises.removeIf([](const auto& promise) { return promise.expired(); });
        }
        // An abandoned prompt leaves the item alone.
        if (future.resultCount() == 0)
            return FileTransferResolution{FileTransferConflictPolicy::skip, false};
        return future.result();
    };
    // A watcher owned by the centre, not a continuation bound to it: the engine's run may end
    // while the centre is being destroyed, and then nothing of the centre may run any more.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    auto* watcher = new QFutureWatcher<FileTransferOutcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request, done] {
        watcher->deleteLater();
        // Must come before `done` finishes, which lets the job end. If the centre is destroyed
        // first, this slot goes and drops the last reference to `done`; its future then ends as
        // cancelled, which the destructor's watcher also accepts.
        concludeTransfer(watcher->future(), request);
        done->finish();
    });
    watcher->setFuture(m_service->execute(request, job.progress(), onConflict));
    return done->future();
}

void TransferCenter::concludeTransfer(const QFuture<FileTransferOutcome>& finished,
                                      const FileTransferRequest& request)
{
    try {
        // Rethrows an exception the engine ended with, which the handler below turns into a note.
        const FileTransferOutcome outcome = finished.result();
        // Comes before the check for a clean result, so a cancelled or partly failed run can still
        // be undone for the items it finished.
        registerTransferUndo(outcome, request);
        // Skipped items alone call for a summary only when nothing succeeded: 3 succeeded and 1
        // skipped is clean, 0 succeeded and 2 skipped is not.
        const bool clean = outcome.failed.isEmpty() && !outcome.cancelled
                           && (!outcome.succeeded.isEmpty() || outcome.skipped.isEmpty());
        if (!clean) {
            m_pendingSummaries.append(TransferSummary{.outcome = outcome,
                                                      .destination = request.destination,
                                                      .operation = request.operation});
            emit pendingSummariesChanged();
        }
    } catch (...) {
        if (std::optional<QString> message = errorMessage(std::current_exception())) {
            m_pendingErrors.append(TransferNote{.message = *message});
            emit pendingErrorsChanged();
        }
    }
    // Posted after an error too, since the run may have changed files before it failed.
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeReloadPanels);
}

// Builds the steps that reverse a transfer, in the order they must run. Copying over an existing
// file gives two steps: trash the new copy, then move the replaced file from the Trash back to the
// freed place. Without a footprints store nothing is recorded.
void TransferCenter::registerTransferUndo(const FileTransferOutcome& outcome,
                                          const FileTransferRequest& request)
{
    const QList<TransferredItem> items = outcome.undoableItems();
    if (items.isEmpty() || !m_footprints)
        return;
    QList<ReverseStep> steps;
    QList<QUrl> sources;
    bool anyMoved = false;
    for (const TransferredItem& item : items) {
        // A copy goes to the Trash, a moved item back where it came from.
        const bool copied = request.operation == FileTransferOperation::copy
                            || (request.operation == FileTransferOperation::moveWithinFileSystem
                                && item.sourceKept);
        steps << (copied ? ReverseStep::trashCreated(item.destination)
                         : ReverseStep::moveBack(item.destination, item.source));
        // Once the item has left its place, the one it replaced comes back from the Trash.
        if (item.replacedInTrash)
            steps << ReverseStep::moveBack(*item.replacedInTrash, item.destination);
        anyMoved = anyMoved || !copied;
        sources << item.source;
    }
    // One item really moved makes the whole record a move. If 2 of 3 sources were kept, the kind
    // is move, yet those two are still undone through the Trash.
    const FootprintKind kind = anyMoved ? FootprintKind::move : FootprintKind::copy;
    m_footprints->record(kind, makeFootprintTitle(kind, lastPathComponents(sources)), steps);
}

void TransferCenter::reportError(const QString& message)
{
    m_pendingErrors.append(TransferNote{.message = message});
    emit pendingErrorsChanged();
}

QFuture<FileTransferResolution> TransferCenter::requestConflict(const QUrl& url, qint64 remaining)
{
    ResolutionPromise answer = startedPromise();
    askConflict(url, remaining, answer);
    return answer->future();
}

// The prompt holds the only reference to the engine's promise: dropping the prompt unanswered
// cancels the promise at once, which the engine reads as "skip".
void TransferCenter::askConflict(const QUrl& url, qint64 remaining,
                                 std::shared_ptr<QPromise<FileTransferResolution>> answer)
{
    if (!m_conflictPresenterAvailable) {
        fulfil(answer, kUnattendedAnswer);
        return;
    }
    // Replacing a prompt that is still open drops its promise, so the earlier question ends as
    // unanswered.
    m_pendingConflict = TransferConflictPrompt{
        .url = url,
        .remaining = remaining,
        .resume =
            [answer](const FileTransferResolution& resolution) { fulfil(answer, resolution); },
    };
    emit pendingConflictChanged();
}

void TransferCenter::resolveConflict(const FileTransferResolution& resolution)
{
    // The prompt is taken out before the signal and the answer, so slots no longer see it as
    // pending and a second call finds nothing to resolve.
    std::optional<TransferConflictPrompt> prompt = std::exchange(m_pendingConflict, std::nullopt);
    if (!prompt)
        return;
    emit pendingConflictChanged();
    prompt->resume(resolution);
}

void TransferCenter::cancel(const QUuid& id)
{
    const auto it = std::find_if(m_jobs.cbegin(), m_jobs.cend(),
                                 [&id](const TransferJob* job) { return job->id() == id; });
    if (it == m_jobs.cend())
        return;
    TransferJob* job = *it;
    // For a running job this is only a request: the job stays listed until its body ends and the
    // watcher finishes it. A queued job has no watcher, so it is removed below at once.
    job->progress()->cancel();
    if (job->state() != TransferJob::State::queued)
        return;
    removeJob(job);
}

// Queues a new job for the sources that failed or remain, leaving out those that succeeded or were
// skipped. With 1 failed and 3 remaining, the new job gets 4 sources. The summary is removed even
// when there is nothing to retry.
void TransferCenter::retry(const TransferSummary& summary)
{
    if (m_pendingSummaries.removeIf(
            [&summary](const TransferSummary& pending) { return pending.id == summary.id; })
        > 0)
        emit pendingSummariesChanged();
    const QList<QUrl> sources = summary.outcome.failedSources() + summary.outcome.remaining;
    if (sources.isEmpty())
        return;
    const bool isCopy = summary.operation == FileTransferOperation::copy;
    const FootprintKind titleKind = isCopy ? FootprintKind::copy : FootprintKind::move;
    enqueueTransfer(FileTransferRequest{.sources = sources,
                                        .destination = summary.destination,
                                        .operation = summary.operation},
                    isCopy ? FileTransferProgressKind::copy : FileTransferProgressKind::move,
                    makeFootprintTitle(titleKind, lastPathComponents(sources)));
}

void TransferCenter::dismissSummary()
{
    if (m_pendingSummaries.isEmpty())
        return;
    m_pendingSummaries.removeFirst();
    emit pendingSummariesChanged();
}

void TransferCenter::dismissError()
{
    if (m_pendingErrors.isEmpty())
        return;
    m_pendingErrors.removeFirst();
    emit pendingErrorsChanged();
}

// Follows the order of currentPresentation, so it removes the item on show. An open conflict
// cannot be dismissed here, because it needs an answer through resolveConflict.
void TransferCenter::dismissCurrent()
{
    if (m_pendingConflict)
        return;
    if (!m_pendingSummaries.isEmpty())
        dismissSummary();
    else
        dismissError();
}

// Chooses the one thing to show: a conflict first, as a transfer is waiting for it, then the
// oldest summary, then the oldest error. With 1 summary and 2 errors pending, the errors appear
// after the summary is dismissed.
std::optional<TransferPresentation> TransferCenter::currentPresentation() const
{
    if (m_pendingConflict)
        return TransferPresentation{*m_pendingConflict};
    if (!m_pendingSummaries.isEmpty())
        return TransferPresentation{m_pendingSummaries.first()};
    if (!m_pendingErrors.isEmpty())
        return TransferPresentation{m_pendingErrors.first()};
    return std::nullopt;
}

// Turns an exception into the text for the user, or nothing when there is no need to tell. The
// handlers are tried from top to bottom, so the one for std::exception must stay below the more
// specific ones, or it would catch the wrapped exceptions as well.
std::optional<QString> TransferCenter::errorMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FileTransferError& transferError) {
        switch (transferError.errorCase()) {
        case FileTransferError::Case::sameLocation:
            // Dropping items where they already are is not reported or logged.
            return std::nullopt;
        case FileTransferError::Case::insufficientSpace:
        case FileTransferError::Case::cannotMoveIntoSelfOrDescendant:
            // Shown to the user but not logged, unlike the cases below.
            return transferError.description();
        case FileTransferError::Case::cancelled:
        case FileTransferError::Case::verificationFailed:
        case FileTransferError::Case::incompleteCopy:
            break;
        }
        logTransferFailure(transferError.description());
        return transferError.description();
    } catch (const QUnhandledException& wrapped) {
        // Work run on the shared pool hands a foreign exception over wrapped.
        if (wrapped.exception())
            return errorMessage(wrapped.exception());
        logTransferFailure(QStringLiteral("unknown error"));
        return QStringLiteral("unknown error");
    } catch (const AppError& appError) {
        logTransferFailure(appError.description());
        return appError.description();
    } catch (const std::exception& other) {
        const QString description = QString::fromLocal8Bit(other.what());
        logTransferFailure(description);
        return description;
    } catch (...) {
        logTransferFailure(QStringLiteral("unknown error"));
        return QStringLiteral("unknown error");
    }
}
