#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Domain/Models/FileItemUrlSet.h"

#include <algorithm>

namespace {

// The position of the displayed item with this id, or -1.
qsizetype positionOf(const QList<FileItem>& items, const QUrl& id)
{
    const FileItemUrlSet wanted(id);
    const auto found = std::find_if(items.cbegin(), items.cend(),
                                    [&](const FileItem& item) { return wanted.contains(item); });
    return found == items.cend() ? -1 : qsizetype(found - items.cbegin());
}

qsizetype clampedPosition(qsizetype position, const QList<FileItem>& items)
{
    return std::clamp(position, qsizetype(0), items.size() - 1);
}

} // namespace

void FileListViewModel::selectAll()
{
    const QList<FileItem>& listed = displayItems();
    QSet<QUrl> ids;
    ids.reserve(listed.size());
    for (const FileItem& item : listed)
        ids.insert(item.url());
    replaceSelection(ids, listed.isEmpty() ? std::nullopt : std::optional(listed));
}

bool FileListViewModel::selectsWholeListing() const
{
    const QList<FileItem>& listed = displayItems();
    return m_wholeListing && !listed.isEmpty() && m_wholeListing->constData() == listed.constData()
           && m_wholeListing->size() == listed.size();
}

std::optional<FileItem> FileListViewModel::item(const QUrl& url) const
{
    const QList<FileItem>& items = displayItems();
    const qsizetype position = positionOf(items, url);
    if (position < 0)
        return std::nullopt;
    return items.at(position);
}

std::optional<FileItem> FileListViewModel::selectedItem() const
{
    if (m_isColumnSelectionActive)
        return m_columnSelectedItem;
    if (m_selectedItemIDs.isEmpty())
        return std::nullopt;
    return item(*m_selectedItemIDs.constBegin());
}

QList<QUrl> FileListViewModel::selectedURLs() const
{
    QList<QUrl> urls;
    if (m_selectedItemIDs.isEmpty())
        return urls;
    const FileItemUrlSet selected(m_selectedItemIDs);
    for (const FileItem& item : displayItems()) {
        if (selected.contains(item))
            urls.append(item.url());
    }
    return urls;
}

std::optional<QUrl> FileListViewModel::extendSelection(int delta)
{
    const QList<FileItem> items = displayItems();
    if (items.isEmpty())
        return std::nullopt;
    QUrl anchor;
    if (m_selectionAnchorID)
        anchor = *m_selectionAnchorID;
    else if (!m_selectedItemIDs.isEmpty())
        anchor = *m_selectedItemIDs.constBegin();
    else
        anchor = items.constFirst().url();
    const qsizetype anchorPosition = positionOf(items, anchor);
    if (anchorPosition < 0)
        return std::nullopt;
    const QUrl active = m_selectionActiveID.value_or(anchor);
    qsizetype activePosition = positionOf(items, active);
    if (activePosition < 0)
        activePosition = anchorPosition;
    const qsizetype target = clampedPosition(activePosition + delta, items);

    QSet<QUrl> range;
    for (qsizetype position = std::min(anchorPosition, target);
         position <= std::max(anchorPosition, target); ++position)
        range.insert(items.at(position).url());
    setSelectedItemIDs(range);
    m_selectionAnchorID = anchor;
    m_selectionActiveID = items.at(target).url();
    return m_selectionActiveID;
}

std::optional<QUrl> FileListViewModel::moveSelection(int delta)
{
    const QList<FileItem> items = displayItems();
    if (items.isEmpty())
        return std::nullopt;
    std::optional<QUrl> current = m_selectionActiveID;
    if (!current)
        current = m_selectionAnchorID;
    if (!current && !m_selectedItemIDs.isEmpty())
        current = *m_selectedItemIDs.constBegin();
    const qsizetype currentPosition = current ? positionOf(items, *current) : -1;
    qsizetype target = 0;
    if (currentPosition >= 0)
        target = clampedPosition(currentPosition + delta, items);
    else
        target = delta < 1 ? items.size() - 1 : 0;
    const QUrl id = items.at(target).url();
    setSelectedItemIDs({id});
    return id;
}
