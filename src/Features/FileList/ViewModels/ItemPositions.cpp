#include "Features/FileList/ViewModels/ItemPositions.h"

void ItemPositions::setItems(const QList<FileItem>& items)
{
    if (items.constData() == m_items.constData() && items.size() == m_items.size())
        return;
    m_items = items;
    m_index.reset();
}

std::optional<int> ItemPositions::indexOf(const QUrl& url) const
{
    if (!m_index)
        m_index.emplace(m_items);
    const qsizetype found = m_index->indexOf(url);
    return found < 0 ? std::nullopt : std::optional<int>(int(found));
}

IndexRanges ItemPositions::positionsOf(const QSet<QUrl>& urls) const
{
    // Everything listed is selected: one run, without a lookup per item.
    if (!urls.isEmpty() && urls.size() == m_items.size()) {
        bool all = true;
        for (const FileItem& item : m_items) {
            if (!urls.contains(item.url())) {
                all = false;
                break;
            }
        }
        if (all)
            return IndexRanges::all(int(m_items.size()));
    }
    std::vector<int> positions;
    positions.reserve(urls.size());
    for (const QUrl& url : urls) {
        if (const std::optional<int> position = indexOf(url))
            positions.push_back(*position);
    }
    return IndexRanges::of(std::move(positions));
}

QSet<QUrl> ItemPositions::urlsAt(const IndexRanges& positions) const
{
    const QList<QUrl> ordered = orderedURLsAt(positions);
    return QSet<QUrl>(ordered.cbegin(), ordered.cend());
}

QList<QUrl> ItemPositions::orderedURLsAt(const IndexRanges& positions) const
{
    QList<QUrl> urls;
    urls.reserve(positions.count());
    positions.forEach([&](int position) {
        if (position < m_items.size())
            urls.append(m_items.at(position).url());
    });
    return urls;
}
