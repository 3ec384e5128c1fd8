/*
 * Collects finished items and passes them to the progress in one step once the clock shows the
 * interval has passed. A batch must end with flush, or its last items stay unpublished.
 */
#include "Common/Utilities/ThrottledAdvance.h"

#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Support/FileNameBytes.h"

ThrottledAdvance::ThrottledAdvance(FileTransferProgress* progress,
                                   std::chrono::milliseconds interval, Clock clock)
    : m_progress(progress)
    , m_interval(interval)
    , m_clock(std::move(clock))
    , m_lastFlush(m_clock())
{
}

void ThrottledAdvance::advance(const QString& name)
{
    ++m_pending;
    m_lastName = name;
    if (m_clock() - m_lastFlush >= m_interval)
        flush();
}

void ThrottledAdvance::flush()
{
    if (m_pending < 1)
        return;
    if (m_progress) {
        m_progress->setCurrentFileName(FileNameBytes::displayed(m_lastName));
        m_progress->setCompleted(m_progress->completed() + m_pending);
    }
    // Cleared even when the progress is gone, so the count does not pile up.
    m_pending = 0;
    m_lastFlush = m_clock();
}
