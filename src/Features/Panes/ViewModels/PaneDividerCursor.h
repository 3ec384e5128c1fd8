#pragma once

#include <functional>
#include <optional>

// Which resize cursor a split layout has pushed, so pushes and pops stay balanced however the
// enter and leave reports of overlapping hit strips arrive. One record per layout view, shared
// by its dividers; a hit strip is named by its handle: the axis itself in most layouts, one handle
// per divider in the grids.
class PaneDividerCursor {
public:
    enum class Axis { vertical, horizontal };

    // `push` shows the resize cursor of an axis on top of the cursor stack, `pop` removes the top.
    PaneDividerCursor(std::function<void(Axis)> push, std::function<void()> pop);
    // Application-wide override cursors.
    PaneDividerCursor();

    // The pointer entered (`inside`) or left the hit strip of `handle`, whose cursor is `axis`'s.
    void update(int handle, Axis axis, bool inside);
    // The layout goes away: a pushed cursor is popped once.
    void reset();

    std::optional<int> hovered() const { return m_hovered; }

private:
    std::function<void(Axis)> m_push;
    std::function<void()> m_pop;
    std::optional<int> m_hovered;
};
