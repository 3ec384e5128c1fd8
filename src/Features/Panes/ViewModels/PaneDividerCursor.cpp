/*
 * Keeps at most one resize cursor pushed at a time: entering another strip pops the old cursor
 * before pushing the new one, and a leave counts only for the strip recorded as hovered.
 */
#include "Features/Panes/ViewModels/PaneDividerCursor.h"

#include <QCursor>
#include <QGuiApplication>

PaneDividerCursor::PaneDividerCursor(std::function<void(Axis)> push, std::function<void()> pop)
    : m_push(std::move(push))
    , m_pop(std::move(pop))
{
}

PaneDividerCursor::PaneDividerCursor()
    : PaneDividerCursor(
        [](Axis axis) {
            QGuiApplication::setOverrideCursor(
                QCursor(axis == Axis::vertical ? Qt::SplitHCursor : Qt::SplitVCursor));
        },
        [] { QGuiApplication::restoreOverrideCursor(); })
{
}

void PaneDividerCursor::update(int handle, Axis axis, bool inside)
{
    // Enter 0, enter 1, then a late leave of 0: the target stays 1, so nothing is popped.
    const std::optional<int> target =
        inside ? std::optional(handle) : (m_hovered == handle ? std::nullopt : m_hovered);
    if (target == m_hovered)
        return;
    if (m_hovered)
        m_pop();
    if (target)
        m_push(axis);
    m_hovered = target;
}

void PaneDividerCursor::reset()
{
    if (m_hovered)
        m_pop();
    m_hovered.reset();
}
