/*
 * Turns a horizontal drag into width values. A press records the pointer's global x, each move
 * derives a width from that point and writes it through the callback, and a release clears both
 * optionals, so moves without a recorded press do nothing.
 */
#include "Features/RightSidebar/Views/RightSidebarResizeHandle.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

RightSidebarResizeHandle::RightSidebarResizeHandle(Width width, double minWidth, double maxWidth,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_width(std::move(width))
    , m_minWidth(minWidth)
    , m_maxWidth(maxWidth)
{
    setFixedWidth(10);
    setCursor(Qt::SizeHorCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

double RightSidebarResizeHandle::proposedWidth(double startWidth, double translation,
                                               double minWidth, double maxWidth)
{
    // Moving left widens: from 300 with translation -40 and limits 200 to 320, the result 340
    // becomes 320. The maximum is applied last, so it wins if the limits cross.
    return std::min(std::max(startWidth - translation, minWidth), maxWidth);
}

void RightSidebarResizeHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(width() / 2, 0, 1, height()), palette().color(QPalette::Mid));
}

void RightSidebarResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressX = event->globalPosition().x();
}

void RightSidebarResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressX)
        return;
    const double translation = event->globalPosition().x() - *m_pressX;
    // A movement under one point starts no drag.
    if (!m_dragStartWidth && std::abs(translation) < 1)
        return;
    // Read once per drag; later moves reuse this value even when the pointer comes back within a
    // point of the press.
    if (!m_dragStartWidth)
        m_dragStartWidth = m_width.read();
    m_width.write(proposedWidth(*m_dragStartWidth, translation, m_minWidth, m_maxWidth));
}

void RightSidebarResizeHandle::mouseReleaseEvent(QMouseEvent*)
{
    m_pressX.reset();
    m_dragStartWidth.reset();
}
