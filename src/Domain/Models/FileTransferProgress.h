#pragma once

#include "Domain/Models/FileTransferProgressKind.h"
#include "Domain/Models/TransferCancellation.h"
#include "Domain/Models/TransferNameHolder.h"
#include "Domain/Models/TransferProgressAggregate.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The live progress of one long operation: the progress window, the queue list and the right
// sidebar observe it, and the user's cancel reaches the workers through it.
//
// Main thread only. Worker threads never touch this object: they reach it through its three
// lock-protected companions (cancel flag, aggregate of work items, current-name holder), which
// they take once at the start of a job and may keep beyond this object's life. A periodic
// main-thread publisher calls `publishFromCompanions()` to copy their values into the observed
// fields. Every setter is silent when given the value already held.
//
// Lifecycle: `beginPreparing()` (optional) then `beginTransfer(total)`, or `start(total)`;
// after a cancel optionally `beginCancelRestorePhase(total)`; then `finish()`.
class FileTransferProgress : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<FileTransferProgressKind> kind READ kind WRITE setKind NOTIFY
                   kindChanged)
    Q_PROPERTY(std::optional<QString> currentFileName READ currentFileName WRITE
                   setCurrentFileName NOTIFY currentFileNameChanged)
    Q_PROPERTY(qint64 completed READ completed WRITE setCompleted NOTIFY completedChanged)
    Q_PROPERTY(qint64 total READ total WRITE setTotal NOTIFY totalChanged)
    Q_PROPERTY(bool isCancelled READ isCancelled WRITE setIsCancelled NOTIFY isCancelledChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool isPreparing READ isPreparing WRITE setIsPreparing NOTIFY isPreparingChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY fractionChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY bytesChanged)
    Q_PROPERTY(qint64 completedBytes READ completedBytes NOTIFY bytesChanged)
    Q_PROPERTY(double bytesPerSecond READ bytesPerSecond NOTIFY bytesChanged)

public:
    explicit FileTransferProgress(QObject* parent = nullptr);

    // The running operation's kind; cleared by `finish()`.
    std::optional<FileTransferProgressKind> kind() const { return m_kind; }
    void setKind(std::optional<FileTransferProgressKind> kind);

    // The name of the item being worked on, as the list shows names (FileNameBytes::displayed).
    std::optional<QString> currentFileName() const { return m_currentFileName; }
    void setCurrentFileName(const std::optional<QString>& name);

    // Units done and expected, as the operation counts them (files or items).
    qint64 completed() const { return m_completed; }
    void setCompleted(qint64 completed);
    qint64 total() const { return m_total; }
    void setTotal(qint64 total);

    // The user asked to cancel. Use `cancel()` to cancel; this setter alone leaves the workers'
    // flag untouched.
    bool isCancelled() const { return m_isCancelled; }
    void setIsCancelled(bool cancelled);

    // An operation is running on this progress (a remote tab's busy flag).
    bool isActive() const { return m_isActive; }
    void setIsActive(bool active);

    // The operation is still counting its sources; `total` is not yet known.
    bool isPreparing() const { return m_isPreparing; }
    void setIsPreparing(bool preparing);

    // The bytes written ÷ `totalBytes` when the operation knows its bytes. Otherwise the work done
    // ÷ total when total is at least 1, else 0; the work done is `completed`, except that the
    // publisher counts a running item only by what it has finished (bytes of a large file
    // included). Either way a job reaches 1 only when its work is done. Not clamped: 3 of 2
    // gives 1.5. `fractionChanged` follows every change of what it rests on.
    double fraction() const;

    // The bytes the operation writes, when it counted them before it began (0 otherwise), and
    // the bytes written so far.
    qint64 totalBytes() const { return m_totalBytes; }
    qint64 completedBytes() const { return m_completedBytes; }
    // Bytes written per second since the transfer began; 0 until a second has passed.
    double bytesPerSecond() const { return m_bytesPerSecond; }
    // Seconds left at that pace, rounded up; none while the pace or the total is unknown.
    std::optional<qint64> secondsRemaining() const;

    // The companions shared with worker threads; fixed for the object's life.
    const std::shared_ptr<TransferCancellation>& cancellation() const { return m_cancellation; }
    const std::shared_ptr<TransferProgressAggregate>& aggregate() const { return m_aggregate; }
    const std::shared_ptr<TransferNameHolder>& nameHolder() const { return m_nameHolder; }

    // Begins an operation of known size: sets `total`; zeroes `completed`; clears the current
    // name, `isCancelled`, the cancel flag, the aggregate and the name holder; not preparing,
    // active.
    void start(qint64 total);
    // Begins an operation whose size is still being counted: as `start(0)` but preparing.
    void beginPreparing();
    // Ends the preparation with the counted total (and the bytes to write, 0 when unknown);
    // counts, cancel state and activity stay.
    void beginTransfer(qint64 total, qint64 totalBytes = 0);
    // Begins the clean-up after a cancel (putting trashed items back, say): fresh counts, name,
    // aggregate and name holder under the new total, active and not preparing, while
    // `isCancelled` and the cancel flag stay raised.
    void beginCancelRestorePhase(qint64 total);
    // Back to idle: not active, not preparing, no name, no kind. The last counts and
    // `isCancelled` stay visible.
    void finish();

    // Sets `isCancelled`, then raises the workers' flag.
    void cancel();

    // One pass of the periodic publisher: copies the aggregate's count (never more than a known
    // `total`), work done and bytes into `completed`, the share and `completedBytes`, and the
    // name holder's value into `currentFileName`, each only when it differs. With
    // `elapsedMilliseconds` since the transfer began, it also sets the pace.
    void publishFromCompanions(std::optional<qint64> elapsedMilliseconds = std::nullopt);

signals:
    void kindChanged();
    void currentFileNameChanged();
    void completedChanged();
    void totalChanged();
    void isCancelledChanged();
    void isActiveChanged();
    void isPreparingChanged();
    void fractionChanged();
    void bytesChanged();

private:
    void beginOperation(qint64 total, bool preparing);
    void resetForNewPhase(qint64 total);
    void setBytes(qint64 total, qint64 completed, double perSecond);

    std::optional<FileTransferProgressKind> m_kind;
    std::optional<QString> m_currentFileName;
    qint64 m_completed = 0;
    double m_workDone = 0;
    qint64 m_total = 0;
    qint64 m_totalBytes = 0;
    qint64 m_completedBytes = 0;
    double m_bytesPerSecond = 0;
    bool m_isCancelled = false;
    bool m_isActive = false;
    bool m_isPreparing = false;
    const std::shared_ptr<TransferCancellation> m_cancellation;
    const std::shared_ptr<TransferProgressAggregate> m_aggregate;
    const std::shared_ptr<TransferNameHolder> m_nameHolder;
};
