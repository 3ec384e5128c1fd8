#include "Domain/Models/FileTransferProgress.h"

#include "Domain/Support/FileNameBytes.h"

#include <algorithm>
#include <cmath>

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
    if (m_totalBytes > 0)
        return double(m_completedBytes) / double(m_totalBytes);
    if (m_total < 1)
        return 0.0;
    return m_workDone / static_cast<double>(m_total);
}

std::optional<qint64> FileTransferProgress::secondsRemaining() const
{
    if (m_totalBytes <= 0 || m_bytesPerSecond <= 0)
        return std::nullopt;
    const qint64 left = std::max<qint64>(0, m_totalBytes - m_completedBytes);
    return qint64(std::ceil(double(left) / m_bytesPerSecond));
}

void FileTransferProgress::setBytes(qint64 total, qint64 completed, double perSecond)
{
    if (total == m_totalBytes && completed == m_completedBytes && perSecond == m_bytesPerSecond)
        return;
    const bool shareMoves = total != m_totalBytes || (total > 0 && completed != m_completedBytes);
    m_totalBytes = total;
    m_completedBytes = completed;
    m_bytesPerSecond = perSecond;
    emit bytesChanged();
    if (shareMoves)
        emit fractionChanged();
}

void FileTransferProgress::resetForNewPhase(qint64 total)
{
    setTotal(total);
    setCompleted(0);
    setBytes(0, 0, 0);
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

void FileTransferProgress::beginTransfer(qint64 total, qint64 totalBytes)
{
    setTotal(total);
    setBytes(totalBytes, m_completedBytes, m_bytesPerSecond);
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

void FileTransferProgress::publishFromCompanions(std::optional<qint64> elapsedMilliseconds)
{
    const qint64 count = m_aggregate->progressCount();
    setCompleted(m_total > 0 ? std::min(count, m_total) : count);
    const qint64 bytes = m_aggregate->bytesDone();
    double perSecond = m_bytesPerSecond;
    // The pace of the whole transfer so far: steady enough to read, and never zero once bytes
    // have moved, even while a slow device holds the copy back.
    if (elapsedMilliseconds && *elapsedMilliseconds >= 1000)
        perSecond = double(bytes) * 1000.0 / double(*elapsedMilliseconds);
    setBytes(m_totalBytes, bytes, perSecond);
    // The counts name the item being worked on; the share follows the work actually done.
    const double done = m_aggregate->workDone();
    if (done != m_workDone) {
        m_workDone = done;
        emit fractionChanged();
    }
    if (const std::optional<QString> name = m_nameHolder->name())
        setCurrentFileName(FileNameBytes::displayed(*name));
    else
        setCurrentFileName(std::nullopt);
}
