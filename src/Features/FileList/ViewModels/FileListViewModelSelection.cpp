/*
 * Holds the selection in one of two forms: a set of URLs, or the whole listing, from which the set
 * is built only when asked for. While m_selectedItemIDsBuilt is false, m_wholeListing must hold a
 * non-empty list, since the readers use it unchecked. Selection by keyboard works on positions in
 * the displayed items, with an anchor that stays and an active end that moves.
 */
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
    // Needs a non-empty list, as std::clamp is undefined when the upper bound is -1; the callers
    // return early on an empty one.
    return std::clamp(position, qsizetype(0), items.size() - 1);
}

} // namespace

void FileListViewModel::selectAll()
{
    const QList<FileItem>& listed = displayItems();
    if (listed.isEmpty()) {
        setSelectedItemIDs({});
        return;
    }
    if (selectsWholeListing())
        return;
    // The listing stands for the selection until someone asks for its URLs. A set that already
    // holds every item stays, and learns that it is everything.
    bool unchanged = false;
    // Equal sizes are checked first because they are cheap; only then is each listed item looked
    // up.
    if (m_selectedItemIDsBuilt && m_selectedItemIDs.size() == listed.size()) {
        const FileItemUrlSet selected(m_selectedItemIDs);
        unchanged = std::all_of(listed.cbegin(), listed.cend(),
                                [&](const FileItem& item) { return selected.contains(item); });
    }
    // The copy shares its storage with the listing, which selectsWholeListing relies on.
    m_wholeListing = listed;
    if (!unchanged) {
        m_selectedItemIDs.clear();
        m_selectedItemIDsBuilt = false;
        emit selectedItemIDsChanged();
    }
    anchorSingleSelection();
}

bool FileListViewModel::selectsWholeListing() const
{
    const QList<FileItem>& listed = displayItems();
    // Compares storage, not items: a QList copy shares its buffer until one side changes, so a new
    // listing no longer matches. As m_wholeListing keeps the old buffer alive, its address cannot
    // be reused by another list.
    return m_wholeListing && !listed.isEmpty() && m_wholeListing->constData() == listed.constData()
           && m_wholeListing->size() == listed.size();
}

const QSet<QUrl>& FileListViewModel::selectedItemIDs() const
{
    if (!m_selectedItemIDsBuilt) {
        // Built from the listing that was selected, not from the one displayed now, so a refresh
        // in between does not widen the selection.
        m_selectedItemIDs.reserve(m_wholeListing->size());
        for (const FileItem& item : std::as_const(*m_wholeListing))
            m_selectedItemIDs.insert(item.url());
        m_selectedItemIDsBuilt = true;
    }
    return m_selectedItemIDs;
}

qsizetype FileListViewModel::selectionCount() const
{
    return m_selectedItemIDsBuilt ? m_selectedItemIDs.size() : m_wholeListing->size();
}

bool FileListViewModel::isSelected(const FileItem& item) const
{
    if (selectionCount() == 0)
        return false;
    // Answers without building the set, which would cost a pass over the listing.
    if (selectsWholeListing())
        return true;
    return selectedItemIDs().contains(item.url());
}

std::optional<QUrl> FileListViewModel::anySelectedID() const
{
    if (!m_selectedItemIDsBuilt)
        return m_wholeListing->constFirst().url();
    if (m_selectedItemIDs.isEmpty())
        return std::nullopt;
    // A QSet has no order, so with several items selected this may be any of them.
    return *m_selectedItemIDs.constBegin();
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
    // Gives the first displayed item, where the set would give an arbitrary one.
    if (selectsWholeListing())
        return displayItems().constFirst();
    const std::optional<QUrl> id = anySelectedID();
    return id ? item(*id) : std::nullopt;
}

QList<QUrl> FileListViewModel::selectedURLs() const
{
    QList<QUrl> urls;
    if (selectionCount() == 0)
        return urls;
    const bool all = selectsWholeListing();
    // Left empty when everything is selected, so that no set is built for it. Walking the
    // displayed items gives the URLs in display order and leaves out selected ones that are no
    // longer listed.
    const FileItemUrlSet selected(all ? QSet<QUrl>() : selectedItemIDs());
    for (const FileItem& item : displayItems()) {
        if (all)
            urls.append(item.url());
        else if (selected.contains(item))
            urls.append(item.url());
    }
    return urls;
}

std::optional<QUrl> FileListViewModel::extendSelection(int delta)
{
    // A copy, so the positions stay valid even if the listing changes while the selection is being
    // set.
    const QList<FileItem> items = displayItems();
    if (items.isEmpty())
        return std::nullopt;
    QUrl anchor;
    if (m_selectionAnchorID)
        anchor = *m_selectionAnchorID;
    else if (const std::optional<QUrl> selected = anySelectedID())
        anchor = *selected;
    else
        anchor = items.constFirst().url();
    const qsizetype anchorPosition = positionOf(items, anchor);
    if (anchorPosition < 0)
        return std::nullopt;
    const QUrl active = m_selectionActiveID.value_or(anchor);
    qsizetype activePosition = positionOf(items, active);
    if (activePosition < 0)
        activePosition = anchorPosition;
    // With the anchor at 2, the active end at 4 and a delta of -1 the target is 3, and the range
    // shrinks from 2..4 to 2..3. Past either end of the list the target stays on the last valid
    // position.
    const qsizetype target = clampedPosition(activePosition + delta, items);

    QSet<QUrl> range;
    for (qsizetype position = std::min(anchorPosition, target);
         position <= std::max(anchorPosition, target); ++position)
        range.insert(items.at(position).url());
    setSelectedItemIDs(range);
    // Set after the selection, so both hold whatever setSelectedItemIDs does to them; the next
    // call extends from here.
    m_selectionAnchorID = anchor;
    m_selectionActiveID = items.at(target).url();
    return m_selectionActiveID;
}

std::optional<QUrl> FileListViewModel::moveSelection(int delta)
{
    const QList<FileItem> items = displayItems();
    if (items.isEmpty())
        return std::nullopt;
    // Starts from the active end, then the anchor, then any selected item.
    std::optional<QUrl> current = m_selectionActiveID;
    if (!current)
        current = m_selectionAnchorID;
    if (!current)
        current = anySelectedID();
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
