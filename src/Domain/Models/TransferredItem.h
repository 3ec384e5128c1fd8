#pragma once

#include <QUrl>

// One source a run copied or moved.
struct TransferredItem {
    QUrl source;
    // Where the item is now.
    QUrl destination;
    // An existing item at `destination` was replaced; such an item cannot be undone.
    bool replacedExisting = false;
    // The source is where it was: the item was copied (by a copy, or as an item from another
    // file system of a move within file systems).
    bool sourceKept = false;

    bool operator==(const TransferredItem&) const = default;
};
