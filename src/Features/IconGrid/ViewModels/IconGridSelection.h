#pragma once

#include "Features/FileList/ViewModels/IndexRanges.h"
#include "Features/IconGrid/ViewModels/IconArrowDirection.h"

#include <optional>

// The icon grid's selection by item index, with its two pieces of navigation state: the anchor
// (the fixed end of shift ranges) and the keyboard cursor (where the arrow keys move from).
// Every operation takes the current item count and ignores indexes outside it. Plain value; the
// grid view maps it to item URLs.
class IconGridSelection {
public:
    const IndexRanges& selected() const { return m_selected; }
    const std::optional<int>& anchor() const { return m_anchor; }
    const std::optional<int>& keyboardCursor() const { return m_cursor; }

    // Replaces the selection (a selection pushed from the model); anchor and cursor stay.
    void setSelected(const IndexRanges& indexes) { m_selected = indexes; }
    // The item list changed: the anchor no longer means anything, the cursor stays.
    void itemsReplaced() { m_anchor.reset(); }

    // A plain or Ctrl click: selects only the item or toggles it; on empty space clears the
    // selection (a Ctrl click there keeps it). Anchor and cursor move to the item, or are cleared.
    void click(std::optional<int> index, bool toggle);
    // An unselected item becomes the only selection; a selected one keeps the whole selection so
    // the menu acts on all of it; empty space clears the selection and leaves anchor and cursor.
    void rightClick(std::optional<int> index);
    // The items from the anchor (else the clicked item) to the clicked item replace the
    // selection, or are added to it with `extend`. The cursor moves, the anchor stays.
    void rangeSelect(int index, bool extend, int count);
    // Moves (or with `extend` grows the range) in a grid of `perRow` columns; returns the new
    // cursor to scroll to, or none when the key changes nothing. Left and right clamp to the
    // ends; up and down never wrap and never land on a missing item.
    std::optional<int> arrow(IconArrowDirection direction, bool extend, int count, int perRow);
    // One run, whatever the count: O(1).
    void selectAll(int count);
    // A press on an item of a larger selection: the selection stays (it may be dragged whole),
    // the anchor and the cursor move to the item.
    void moveAnchorAndCursor(int index);

    // Where an arrow key moves to from `current` (-1: nothing current); none when it stays.
    static std::optional<int> arrowTarget(IconArrowDirection direction, int current, int count,
                                          int perRow);

private:
    IndexRanges m_selected;
    std::optional<int> m_anchor;
    std::optional<int> m_cursor;
};
