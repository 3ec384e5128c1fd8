#pragma once

#include <QUrl>

// One source a run copied or moved.
struct TransferredItem {
    QUrl source;
    // Where the item is now.
    QUrl destination;
    // An existing item at `destination` was replaced; such an item cannot be undone.
    bool replacedExisting = false;

    bool operator==(const TransferredItem&) const = default;
};
