/*
 * Builds hash chains of list positions keyed by file name, then walks one chain comparing whole
 * URLs.
 */
#include "Domain/Models/FileItemIndex.h"

FileItemIndex::FileItemIndex(const QList<FileItem>& items)
    : m_items(items)
    , m_next(items.size(), -1)
{
    m_first.reserve(items.size());
    // Backwards, so that each chain runs in list order from its head.
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        const QString name = items.at(i).urlFileName();
        const auto found = m_first.find(name);
        if (found == m_first.end()) {
            m_first.insert(name, i);
        } else {
            // The new position goes in front of the old head. For names a, b, a, the head of a
            // ends at 0, `m_next[0]` is 2 and `m_next[2]` is -1.
            m_next[i] = *found;
            *found = i;
        }
    }
}

qsizetype FileItemIndex::indexOf(const QUrl& url) const
{
    for (int i = m_first.value(url.fileName(), -1); i >= 0; i = m_next.at(i)) {
        if (m_items.at(i).url() == url)
            return i;
    }
    return -1;
}
