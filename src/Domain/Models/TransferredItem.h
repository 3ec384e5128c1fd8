#pragma once

#include <QUrl>

#include <optional>

// One source a run copied or moved.
struct TransferredItem {
    QUrl source;
    // Where the item is now.
    QUrl destination;
    // An existing item at `destination` was replaced.
    bool replacedExisting = false;
    // The source is where it was: the item was copied (by a copy, or as an item from another
    // file system of a move within file systems).
    bool sourceKept = false;
    // Where the replaced item went in the Trash; none when the item replaced nothing, or when
    // what it replaced was gone by the time it took its place.
    std::optional<QUrl> replacedInTrash;

    bool operator==(const TransferredItem&) const = default;
};
