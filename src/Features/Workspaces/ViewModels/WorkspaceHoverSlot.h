#pragma once

#include <optional>

// Which row of a list the pointer is over. A row's leave clears the slot only while the slot
// still names that row, so moving straight from one row to the next leaves the new row
// highlighted whatever order the enter and leave events arrive in. Value type; main thread.
template <class Key> class WorkspaceHoverSlot {
public:
    void enter(const Key& key) { m_hovered = key; }
    void leave(const Key& key)
    {
        if (m_hovered == key)
            m_hovered.reset();
    }
    bool isHovered(const Key& key) const { return m_hovered == key; }
    const std::optional<Key>& hovered() const { return m_hovered; }

private:
    std::optional<Key> m_hovered;
};
