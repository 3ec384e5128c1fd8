#include "Domain/Models/TransferProgressAggregate.h"

void TransferProgressAggregate::beginItem(const CounterPtr& counter)
{
    std::lock_guard lock(m_mutex);
    m_state.inFlight.insert(counter.get(), counter);
}

void TransferProgressAggregate::commit(const CounterPtr& counter, qint64 count, qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    m_state.committed += count;
    m_state.committedBytes += bytes;
    m_state.inFlight.remove(counter.get());
}

void TransferProgressAggregate::abandon(const CounterPtr& counter)
{
    std::lock_guard lock(m_mutex);
    m_state.inFlight.remove(counter.get());
}

void TransferProgressAggregate::addCommitted(qint64 count, qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    m_state.committed += count;
    m_state.committedBytes += bytes;
}

void TransferProgressAggregate::reset()
{
    std::lock_guard lock(m_mutex);
    m_state = State();
}

qint64 TransferProgressAggregate::progressCount() const
{
    std::lock_guard lock(m_mutex);
    qint64 count = m_state.committed;
    // Each counter's lock is taken inside the aggregate's: the one permitted order.
    for (const CounterPtr& counter : m_state.inFlight)
        count += counter->value();
    return count;
}

double TransferProgressAggregate::workDone() const
{
    std::lock_guard lock(m_mutex);
    double done = double(m_state.committed);
    for (const CounterPtr& counter : m_state.inFlight)
        done += counter->workDone();
    return done;
}

qint64 TransferProgressAggregate::bytesDone() const
{
    std::lock_guard lock(m_mutex);
    qint64 bytes = m_state.committedBytes;
    for (const CounterPtr& counter : m_state.inFlight)
        bytes += counter->bytes();
    return bytes;
}

TransferProgressAggregate::State TransferProgressAggregate::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}
