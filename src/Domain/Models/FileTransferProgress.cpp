#include "Domain/Models/FileTransferProgress.h"

FileTransferProgress::FileTransferProgress(QObject* parent)
    : QObject(parent)
    , m_cancellation(std::make_shared<TransferCancellation>())
    , m_aggregate(std::make_shared<TransferProgressAggregate>())
    , m_nameHolder(std::make_shared<TransferNameHolder>())
{
}

void FileTransferProgress::setKind(std::optional<FileTransferProgressKind> kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

void FileTransferProgress::setCurrentFileName(const std::optional<QString>& name)
{
    if (m_currentFileName == name)
        return;
    m_currentFileName = name;
    emit currentFileNameChanged();
}

void FileTransferProgress::setCompleted(qint64 completed)
{
    if (m_completed == completed)
        return;
    m_completed = completed;
    m_workDone = double(completed);
    emit completedChanged();
    emit fractionChanged();
}

void FileTransferProgress::setTotal(qint64 total)
{
    if (m_total == total)
        return;
    m_total = total;
    emit totalChanged();
    emit fractionChanged();
}

void FileTransferProgress::setIsCancelled(bool cancelled)
{
    if (m_isCancelled == cancelled)
        return;
    m_isCancelled = cancelled;
    emit isCancelledChanged();
}

void FileTransferProgress::setIsActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    emit isActiveChanged();
}

void FileTransferProgress::setIsPreparing(bool preparing)
{
    if (m_isPreparing == preparing)
        return;
    m_isPreparing = preparing;
    emit isPreparingChanged();
}

double FileTransferProgress::fraction() const
{
    if (m_total < 1)
        return 0.0;
    return m_workDone / static_cast<double>(m_total);
}

void FileTransferProgress::resetForNewPhase(qint64 total)
{
    setTotal(total);
    setCompleted(0);
    setCurrentFileName(std::nullopt);
    m_aggregate->reset();
    m_nameHolder->set(std::nullopt);
}

void FileTransferProgress::beginOperation(qint64 total, bool preparing)
{
    resetForNewPhase(total);
    setIsCancelled(false);
    m_cancellation->setFlag(false);
    setIsPreparing(preparing);
    setIsActive(true);
}

void FileTransferProgress::start(qint64 total)
{
    beginOperation(total, false);
}

void FileTransferProgress::beginPreparing()
{
    beginOperation(0, true);
}

void FileTransferProgress::beginTransfer(qint64 total)
{
    setTotal(total);
    setIsPreparing(false);
}

void FileTransferProgress::beginCancelRestorePhase(qint64 total)
{
    resetForNewPhase(total);
    setIsPreparing(false);
    setIsActive(true);
}

void FileTransferProgress::finish()
{
    setIsActive(false);
    setIsPreparing(false);
    setCurrentFileName(std::nullopt);
    setKind(std::nullopt);
}

void FileTransferProgress::cancel()
{
    setIsCancelled(true);
    m_cancellation->setFlag(true);
}

void FileTransferProgress::publishFromCompanions()
{
    setCompleted(m_aggregate->progressCount());
    // The counts name the item being worked on; the share follows the work actually done.
    const double done = m_aggregate->workDone();
    if (done != m_workDone) {
        m_workDone = done;
        emit fractionChanged();
    }
    setCurrentFileName(m_nameHolder->name());
}
