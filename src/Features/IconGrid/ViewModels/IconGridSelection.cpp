/*
 * Translates clicks and arrow keys into a set of selected indexes plus an anchor and a cursor. The
 * mouse methods set these directly; `arrow` finds where it stands, asks `arrowTarget` for the next
 * index and then selects it or the range to it. Item count and column count come with the calls
 * that need them, so nothing here notices a changed list by itself.
 */
#include "Features/IconGrid/ViewModels/IconGridSelection.h"

#include <algorithm>

void IconGridSelection::click(std::optional<int> index, bool toggle)
{
    if (!index) {
        if (!toggle)
            m_selected = {};
    } else if (toggle) {
        m_selected.toggle(*index);
    } else {
        m_selected = IndexRanges::of({*index});
    }
    // Also after a toggle that deselected the item: the next range still starts there.
    m_anchor = index;
    m_cursor = index;
}

void IconGridSelection::rightClick(std::optional<int> index)
{
    if (!index) {
        m_selected = {};
        return;
    }
    if (!m_selected.contains(*index))
        m_selected = IndexRanges::of({*index});
    m_anchor = index;
    m_cursor = index;
}

void IconGridSelection::rangeSelect(int index, bool extend, int count)
{
    // The fallback is not stored, so without an anchor the next range click again starts at its
    // own item.
    const int anchor = m_anchor.value_or(index);
    if (!extend)
        m_selected = {};
    m_selected.unite(IndexRanges::between(anchor, index, count));
    m_cursor = index;
}

std::optional<int> IconGridSelection::arrowTarget(IconArrowDirection direction, int current,
                                                  int count, int perRow)
{
    if (count <= 0)
        return std::nullopt;
    // With nothing current, left and up enter at the last item, right and down at the first.
    if (current < 0) {
        const bool backwards =
            direction == IconArrowDirection::left || direction == IconArrowDirection::up;
        return backwards ? count - 1 : 0;
    }
    switch (direction) {
    case IconArrowDirection::left:
        return std::clamp(current - 1, 0, count - 1);
    case IconArrowDirection::right:
        return std::clamp(current + 1, 0, count - 1);
    case IconArrowDirection::up: {
        const int target = current - perRow;
        // The upper bound matters when the cursor is left over from a longer list: from 20 at 4
        // per row the target is 16, which 10 items do not have.
        return target >= 0 && target < count ? std::optional(target) : std::nullopt;
    }
    case IconArrowDirection::down: {
        const int target = current + perRow;
        // With 10 items at 4 per row, down from 7 would be 11, so nothing moves although a shorter
        // row lies below.
        return target < count ? std::optional(target) : std::nullopt;
    }
    }
    return std::nullopt;
}

std::optional<int> IconGridSelection::arrow(IconArrowDirection direction, bool extend, int count,
                                            int perRow)
{
    if (count <= 0)
        return std::nullopt;
    int current = -1;
    if (m_cursor)
        current = *m_cursor;
    else if (m_anchor)
        current = *m_anchor;
    else if (!m_selected.isEmpty())
        current = *m_selected.last();
    // At least one column, else up and down would target the current item itself.
    const std::optional<int> target = arrowTarget(direction, current, count, std::max(1, perRow));
    if (!target)
        return std::nullopt;
    if (extend) {
        const int anchor = m_anchor.value_or(current >= 0 ? current : *target);
        // Replaces the selection, so turning back shrinks it: anchor 2 and cursor 5, then left,
        // leaves 2 to 4.
        m_selected = IndexRanges::between(anchor, *target, count);
        m_anchor = anchor;
    } else {
        m_selected = IndexRanges::of({*target});
        m_anchor = target;
    }
    m_cursor = target;
    return target;
}

void IconGridSelection::selectAll(int count)
{
    m_selected = IndexRanges::all(count);
}

void IconGridSelection::moveAnchorAndCursor(int index)
{
    m_anchor = index;
    m_cursor = index;
}
