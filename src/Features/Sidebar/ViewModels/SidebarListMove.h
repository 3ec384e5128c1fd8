#pragma once

#include <QList>

#include <optional>

// The one reorder rule of the sidebar's lists (sections, favourites, locations, workspaces): the
// dragged entry lands immediately before the entry it was dropped on, moving up or down alike.
// Nothing when the two are equal or either is missing, so the caller writes nothing. O(n).
template <class T>
std::optional<QList<T>> movedBefore(QList<T> list, const T& dragged, const T& target)
{
    if (dragged == target)
        return std::nullopt;
    const qsizetype from = list.indexOf(dragged);
    const qsizetype to = list.indexOf(target);
    if (from < 0 || to < 0)
        return std::nullopt;
    list.removeAt(from);
    list.insert(from < to ? to - 1 : to, dragged);
    return list;
}

// The index at which `dragged` must be reinserted (after its removal) to land before `target`.
inline std::optional<qsizetype> moveBeforeIndex(qsizetype from, qsizetype to)
{
    if (from < 0 || to < 0 || from == to)
        return std::nullopt;
    return from < to ? to - 1 : to;
}
