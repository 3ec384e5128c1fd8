/*
 * Keeps entries in a list ordered by use, with a hash from key to list node, and drops nodes from
 * the back to make room; list, hash and total cost have to change together.
 */
#include "Infrastructure/Thumbnails/ThumbnailCache.h"

ThumbnailCache::ThumbnailCache(qint64 totalCostLimit, int countLimit)
    : m_totalCostLimit(totalCostLimit)
    , m_countLimit(countLimit)
{
}

const ThumbnailCache::Entry* ThumbnailCache::find(const QString& key)
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend())
        return nullptr;
    // Splicing moves the node without invalidating its iterator, so the hash stays right.
    m_order.splice(m_order.begin(), m_order, *found);
    return &m_order.front().entry;
}

void ThumbnailCache::insert(const QString& key, Entry entry, qint64 cost)
{
    if (const auto found = m_entries.constFind(key); found != m_entries.cend())
        remove(*found);
    if (cost > m_totalCostLimit)
        return;
    evictToFit(cost);
    m_order.push_front(Node{key, std::move(entry), cost});
    m_entries.insert(key, m_order.begin());
    m_totalCost += cost;
}

void ThumbnailCache::remove(Order::iterator node)
{
    m_totalCost -= node->cost;
    // Before the erase, which frees the key read here.
    m_entries.remove(node->key);
    m_order.erase(node);
}

void ThumbnailCache::evictToFit(qint64 incomingCost)
{
    while (
        !m_order.empty()
        && (int(m_order.size()) >= m_countLimit || m_totalCost + incomingCost > m_totalCostLimit))
        remove(std::prev(m_order.end()));
}
