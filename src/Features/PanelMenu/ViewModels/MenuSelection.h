#pragma once

#include "Domain/Models/FileItem.h"

#include <QList>
#include <QSet>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

// The items a right-click acts on, as the click found them: the listing the view shows (shared,
// so taking it costs nothing), the rows the view shows selected where it knows them, and the
// model's selection, which wins where the two disagree (just after a new folder, or a selection
// set in code that the view has not taken yet), or that every listed item is selected (a
// select-all, with no ids). A plain value: any thread may resolve it, and the items it returns
// live as long as it does.
struct MenuSelection {
    // First and last row of `listing`, both included.
    using RowRange = std::pair<qsizetype, qsizetype>;

    QList<FileItem> listing;
    // In any order; ranges may overlap.
    std::vector<RowRange> rows;
    QSet<QUrl> ids;
    bool wholeListing = false;

    // How many items are selected. O(1).
    qsizetype count() const { return wholeListing ? listing.size() : ids.size(); }
    // How many items the rows claim. O(ranges).
    qsizetype rowCount() const;

    // The selected items through the rows, in display order; nullopt when the rows do not hold
    // exactly the model's selection. O(rows) without touching the rest of the listing.
    std::optional<std::vector<const FileItem*>> rowItems() const;

    // The selected items in display order: through the rows where they agree, else by one pass
    // over the listing. Items the listing does not show are left out.
    std::vector<const FileItem*> items() const;
};
