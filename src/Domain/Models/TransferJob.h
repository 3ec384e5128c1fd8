#pragma once

#include "Domain/Models/FileTransferProgressKind.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>

class FileTransferProgress;

// One entry of the app-wide job queue: what to run, under which title, with which progress, and
// how far it got. The queue runs one job at a time in arrival order, finishes the job's progress
// when the body's future ends, and drops a job cancelled while queued, running its discard
// handler instead of its body.
//
// Main thread only. The body runs on the main thread and returns at once with a future that ends
// when the job's work is over; it awaits its workers and reports into `progress()`.
class TransferJob : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state WRITE setState NOTIFY stateChanged)

public:
    enum class State { queued, active, done };
    Q_ENUM(State)

    using Body = std::function<QFuture<void>(TransferJob& job)>;
    using DiscardHandler = std::function<void()>;

    // A new job with a fresh id and a new idle progress, queued, without a discard handler.
    TransferJob(FileTransferProgressKind kind, QString title, Body body,
                QObject* parent = nullptr);

    QUuid id() const { return m_id; }
    FileTransferProgressKind kind() const { return m_kind; }
    // Already localised; shown verbatim in the queue and the progress window.
    QString title() const { return m_title; }
    // Owned by the job.
    FileTransferProgress* progress() const { return m_progress; }

    State state() const { return m_state; }
    void setState(State state);

    const Body& body() const { return m_body; }
    // Calls the body with this job.
    QFuture<void> runBody();

    const DiscardHandler& onDiscard() const { return m_onDiscard; }
    void setOnDiscard(DiscardHandler handler);
    // Runs the discard handler, if any, and forgets it, so a job is discarded at most once.
    void discard();

signals:
    void stateChanged();

private:
    const QUuid m_id;
    const FileTransferProgressKind m_kind;
    const QString m_title;
    FileTransferProgress* const m_progress;
    State m_state = State::queued;
    const Body m_body;
    DiscardHandler m_onDiscard;
};

// "queued", "active" or "done".
QString rawName(TransferJob::State state);
