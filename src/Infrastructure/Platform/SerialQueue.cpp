#include "Infrastructure/Platform/SerialQueue.h"

SerialQueue::SerialQueue(const QString& label)
    : m_label(label)
{
    m_pool.setObjectName(label);
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

SerialQueue::~SerialQueue()
{
    m_pool.waitForDone();
}

void SerialQueue::drain()
{
    m_pool.waitForDone();
}
