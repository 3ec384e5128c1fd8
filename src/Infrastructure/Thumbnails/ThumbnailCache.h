#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <optional>

// A bounded map from a thumbnail key to a picture or to "none could be made" (an empty entry).
// Evicts the least recently used entries when the total cost or the number of entries would pass
// its limits; empty entries cost nothing and count towards the entry limit only. Lookups and
// inserts are O(1). Not thread-safe: one owner thread.
class ThumbnailCache {
public:
    using Entry = std::optional<QImage>;

    ThumbnailCache(qint64 totalCostLimit, int countLimit);

    // The entry under `key`, marked as recently used; null when there is none.
    const Entry* find(const QString& key);
    // Stores (or replaces) the entry. An entry costing more than the whole limit is not kept.
    void insert(const QString& key, Entry entry, qint64 cost);

    int count() const { return int(m_entries.size()); }
    qint64 totalCost() const { return m_totalCost; }

private:
    struct Node {
        QString key;
        Entry entry;
        qint64 cost = 0;
    };
    using Order = std::list<Node>;

    void remove(Order::iterator node);
    void evictToFit(qint64 incomingCost);

    qint64 m_totalCostLimit;
    int m_countLimit;
    qint64 m_totalCost = 0;
    Order m_order; // most recently used first
    QHash<QString, Order::iterator> m_entries;
};
