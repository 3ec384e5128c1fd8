/*
 * Turns pointer events on a divider's strip into cursor changes and stored ratios. A left press
 * records a position, the first move of at least one point starts the drag, and a release clears
 * the drag state. The handle does not move itself while dragging; it takes its place from
 * setDivider.
 */
#include "Features/Panes/Views/PaneDividerHandle.h"

#include "Infrastructure/Platform/UserDefaults.h"

#include <QMouseEvent>

#include <cmath>

PaneDividerHandle::PaneDividerHandle(PaneDividerCursor& cursor, UserDefaults& defaults,
                                     QWidget* parent)
    : QWidget(parent)
    , m_cursor(cursor)
    , m_defaults(defaults)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

void PaneDividerHandle::setDivider(const PaneDividerGeometry& divider)
{
    m_divider = divider;
    setGeometry(divider.hitStrip.toRect());
}

void PaneDividerHandle::enterEvent(QEnterEvent*)
{
    m_cursor.update(m_divider.hoverHandle, m_divider.axis, true);
}

void PaneDividerHandle::leaveEvent(QEvent*)
{
    m_cursor.update(m_divider.hoverHandle, m_divider.axis, false);
}

void PaneDividerHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Global coordinates stay valid while the strip itself moves beneath the pointer.
    m_pressPosition = event->globalPosition();
    m_dragging = false;
}

void PaneDividerHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressPosition)
        return;
    const QPointF moved = event->globalPosition() - *m_pressPosition;
    if (!m_dragging && std::hypot(moved.x(), moved.y()) < 1)
        return;
    m_dragging = true;
    const double translation =
        m_divider.axis == PaneDividerCursor::Axis::vertical ? moved.x() : moved.y();
    if (!(m_divider.extent > 0))
        return;
    // Fixed for the whole drag, because setDivider may replace shownRatio between moves. Adding
    // the total translation to an updated ratio would count earlier movement twice.
    if (!m_dragStart)
        m_dragStart = m_divider.shownRatio;
    if (const std::optional<double> ratio = m_divider.draggedRatio(*m_dragStart, translation))
        m_defaults.set(m_divider.ratioKey, *ratio);
}

void PaneDividerHandle::mouseReleaseEvent(QMouseEvent*)
{
    m_pressPosition.reset();
    m_dragging = false;
    m_dragStart.reset();
}
