#include "Features/FileList/ViewModels/ItemPositions.h"

void ItemPositions::setItems(const QList<FileItem>& items)
{
    if (items.constData() == m_items.constData() && items.size() == m_items.size())
        return;
    m_items = items;
    m_byPath.clear();
    m_built = false;
}

std::optional<int> ItemPositions::indexOf(const QUrl& url) const
{
    if (!m_built) {
        m_byPath.reserve(m_items.size());
        // Backwards, so that of two items with one path the first is the one found.
        for (int i = int(m_items.size()) - 1; i >= 0; --i)
            m_byPath.insert(m_items.at(i).url.path(), i);
        m_built = true;
    }
    const auto found = m_byPath.constFind(url.path());
    if (found == m_byPath.cend() || m_items.at(*found).url != url)
        return std::nullopt;
    return *found;
}

IndexRanges ItemPositions::positionsOf(const QSet<QUrl>& urls) const
{
    // Everything listed is selected: one run, without a lookup per item.
    if (!urls.isEmpty() && urls.size() == m_items.size()) {
        bool all = true;
        for (const FileItem& item : m_items) {
            if (!urls.contains(item.url)) {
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
    QSet<QUrl> urls;
    urls.reserve(positions.count());
    positions.forEach([&](int position) {
        if (position < m_items.size())
            urls.insert(m_items.at(position).url);
    });
    return urls;
}

QList<QUrl> ItemPositions::orderedURLsAt(const IndexRanges& positions) const
{
    QList<QUrl> urls;
    urls.reserve(positions.count());
    positions.forEach([&](int position) {
        if (position < m_items.size())
            urls.append(m_items.at(position).url);
    });
    return urls;
}
