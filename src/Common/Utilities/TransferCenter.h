#pragma once

#include "Common/Utilities/TransferConflictPrompt.h"
#include "Common/Utilities/TransferNote.h"
#include "Common/Utilities/TransferPresentation.h"
#include "Domain/Models/FileTransferProgressKind.h"
#include "Domain/Models/FileTransferRequest.h"
#include "Domain/Models/TransferSummary.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <exception>
#include <memory>
#include <optional>

class FileTransferService;
class FootprintsStore;
class TransferJob;
struct FileTransferOutcome;

// The app-wide queue of long local file jobs (copy, move, duplicate, Trash, delete, convert):
// runs one job at a time in arrival order, holds a copy or move on a name-conflict prompt until
// the user answers, and keeps the end-of-job summaries and error notes the window shows.
//
// Main thread only; one instance per process (see AppRuntime). The job bodies do their file work
// elsewhere; the centre itself only keeps lists. A centre that goes while a job runs tells it to
// stop and leaves it, with its progress, until its body's future ends.
class TransferCenter : public QObject {
    Q_OBJECT

public:
    // Empty lists, a new copy engine, no journal, no presenter.
    explicit TransferCenter(QObject* parent = nullptr);
    // The same with the given engine (tests hand in a scripted one).
    explicit TransferCenter(std::unique_ptr<FileTransferService> service,
                            QObject* parent = nullptr);
    ~TransferCenter() override;

    // The waiting jobs and the running one (first), in arrival order. Owned by the centre.
    const QList<TransferJob*>& jobs() const { return m_jobs; }
    const std::optional<TransferConflictPrompt>& pendingConflict() const
    {
        return m_pendingConflict;
    }
    const QList<TransferSummary>& pendingSummaries() const { return m_pendingSummaries; }
    const QList<TransferNote>& pendingErrors() const { return m_pendingErrors; }

    // The journal that receives the undo footprints of transfers; held weakly.
    FootprintsStore* footprints() const;
    void setFootprints(FootprintsStore* footprints);

    // A window that can show the conflict sheet is on screen. Without one every conflict is
    // answered "keep both, apply to all".
    bool conflictPresenterAvailable() const { return m_conflictPresenterAvailable; }
    void setConflictPresenterAvailable(bool available) { m_conflictPresenterAvailable = available; }

    // Takes ownership of `job`, appends it and starts the queue when idle.
    void enqueue(TransferJob* job);
    // Queues a copy or move of `request` through the copy engine: records undo, queues a summary
    // when the run was not clean or a note when it failed, then posts "TessaplumeReloadPanels".
    void enqueueTransfer(const FileTransferRequest& request, FileTransferProgressKind kind,
                         const QString& title);
    // Queues an error note with an already localised message.
    void reportError(const QString& message);

    // Asks the user through `pendingConflict`; the future ends with the answer. Without a
    // presenter it is ready at once with keep both, apply to all.
    QFuture<FileTransferResolution> requestConflict(const QUrl& url, qint64 remaining);
    // Answers and clears the pending conflict; nothing without one.
    void resolveConflict(const FileTransferResolution& resolution);

    // Cancels the job with `id`: a queued job is removed and discarded, a running one is told to
    // stop and ends as its body decides. Unknown ids do nothing.
    void cancel(const QUuid& id);
    // Drops the summary and queues a job over its failed and remaining sources.
    void retry(const TransferSummary& summary);

    void dismissSummary();
    void dismissError();
    // Drops the summary or else the note being shown; never a conflict.
    void dismissCurrent();

    // The conflict, else the oldest summary, else the oldest note.
    std::optional<TransferPresentation> currentPresentation() const;

    // The note text for an error of the copy engine, or nothing when it deserves none.
    static std::optional<QString> errorMessage(const std::exception_ptr& error);

signals:
    void jobsChanged();
    void pendingConflictChanged();
    void pendingSummariesChanged();
    void pendingErrorsChanged();

private:
    void askConflict(const QUrl& url, qint64 remaining,
                     std::shared_ptr<QPromise<FileTransferResolution>> answer);
    void pump();
    void finishRunningJob(TransferJob* job);
    void removeJob(TransferJob* job);
    QFuture<void> runTransfer(TransferJob& job, const FileTransferRequest& request);
    void concludeTransfer(const QFuture<FileTransferOutcome>& finished,
                          const FileTransferRequest& request);
    void registerTransferUndo(const FileTransferOutcome& outcome,
                              const FileTransferRequest& request);

    // The answers engine workers wait for; shared with them, closed when the centre goes.
    struct OpenAnswers;

    QList<TransferJob*> m_jobs;
    // The body of the running job, the first of `m_jobs`.
    QFuture<void> m_runningBody;
    std::unique_ptr<FileTransferService> m_service;
    std::optional<TransferConflictPrompt> m_pendingConflict;
    QList<TransferSummary> m_pendingSummaries;
    QList<TransferNote> m_pendingErrors;
    QPointer<FootprintsStore> m_footprints;
    bool m_conflictPresenterAvailable = false;
    bool m_running = false;
    std::shared_ptr<OpenAnswers> m_openAnswers;
};
