#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/FileItemIndex.h"
#include "Features/FileList/ViewModels/IndexRanges.h"

#include <QList>
#include <QSet>
#include <QUrl>

#include <optional>

// Where each item of a folder view's listing stands: the one place where the table, the icon grid
// and the column browser turn item URLs (the model's selection, a rename, a reveal) into
// positions and positions back into URLs. The lookup table is built on the first lookup after
// the listing changed, O(n), so a view nobody selects in never pays for it; each lookup is then
// O(1). Main thread only.
class ItemPositions {
public:
    // Shares the caller's list (implicitly shared): O(1).
    void setItems(const QList<FileItem>& items);
    const QList<FileItem>& items() const { return m_items; }

    // The first item with this URL.
    std::optional<int> indexOf(const QUrl& url) const;
    // The positions of those URLs that are listed: O(URLs).
    IndexRanges positionsOf(const QSet<QUrl>& urls) const;
    // The URLs at the positions inside the listing, as a set and in listing order: O(positions).
    QSet<QUrl> urlsAt(const IndexRanges& positions) const;
    QList<QUrl> orderedURLsAt(const IndexRanges& positions) const;

private:
    QList<FileItem> m_items;
    mutable std::optional<FileItemIndex> m_index;
};
