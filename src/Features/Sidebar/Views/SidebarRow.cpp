/*
 * Turns the raw pointer, menu and drag events of one rectangle into a clicked() signal, a context
 * menu, an outgoing drag or calls on a drop delegate. A left press is remembered in
 * m_pressPosition; a long enough move uses it up for a drag, and otherwise the release turns it
 * into a click. For incoming drags, the check on entry comes first, and the later move and drop
 * handlers rely on it. The painted state comes from two flags and the shared drop mark, and
 * setters repaint only on a real change.
 */
#include "Features/Sidebar/Views/SidebarRow.h"

#include "Features/Sidebar/ViewModels/SidebarDropHighlight.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SidebarRow::SidebarRow(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(14, 7, 14, 7);
    m_layout->setSpacing(6);
    content->setParent(this);
    // Lets presses on the icon or text fall through to the row, which would otherwise get events
    // only from its padding.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout->addWidget(content, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Unlike the content, the added widget keeps its mouse events, so a button here handles its own
// clicks. The content has the layout's stretch, which pushes such widgets to the right edge.
void SidebarRow::addTrailingWidget(QWidget* widget)
{
    widget->setParent(this);
    m_layout->addWidget(widget);
}

void SidebarRow::setPadding(int left, int top, int right, int bottom)
{
    m_layout->setContentsMargins(left, top, right, bottom);
}

void SidebarRow::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void SidebarRow::setInsertionMark(SidebarDropHighlight* highlight, const QUuid& id)
{
    m_insertionHighlight = highlight;
    m_insertionID = id;
    connect(highlight, &SidebarDropHighlight::changed, this, qOverload<>(&QWidget::update));
}

bool SidebarRow::isInsertionLineVisible() const
{
    // The QPointer makes this false once the highlight is gone, so a row can outlive the mark it
    // watches.
    return m_insertionHighlight && m_insertionHighlight->targetID() == m_insertionID;
}

void SidebarRow::setDragPayload(std::function<QMimeData*()> payload)
{
    m_payload = std::move(payload);
}

void SidebarRow::setInteractionCallback(std::function<void(bool)> interaction)
{
    m_interaction = std::move(interaction);
}

void SidebarRow::setDropDelegate(const SidebarDropDelegate& delegate)
{
    m_dropDelegate = delegate;
    setAcceptDrops(true);
}

void SidebarRow::setContextMenuBuilder(std::function<void(QMenu&)> builder)
{
    m_menuBuilder = std::move(builder);
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted) {
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(6, 0, -6, 0), 6, 6);
    }
    if (m_dropOnto) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.25f);
        painter.setPen(palette().color(QPalette::Highlight));
        painter.setBrush(fill);
        // The half-pixel inset puts the one-pixel frame on whole pixels and inside the row: at 200
        // by 30 it runs from 6.5 to 193.5 across and 0.5 to 29.5 down.
        painter.drawRoundedRect(QRectF(rect()).adjusted(6.5, 0.5, -6.5, -0.5), 6, 6);
    }
    if (isInsertionLineVisible()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Highlight));
        painter.drawRoundedRect(QRectF(8, 0, width() - 16, 2), 1, 1);
    }
}

void SidebarRow::enterEvent(QEnterEvent* event)
{
    emit hoverChanged(true);
    QWidget::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent* event)
{
    emit hoverChanged(false);
    QWidget::leaveEvent(event);
}

void SidebarRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    // Accepted for every button, so the press stops here instead of travelling on to the parent
    // widget.
    event->accept();
}

void SidebarRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressPosition || !m_payload || !(event->buttons() & Qt::LeftButton))
        return;
    // Small jitter during a click must not start a drag. Horizontal and vertical travel are added:
    // 4 across and 3 down count as 7.
    if ((event->position().toPoint() - *m_pressPosition).manhattanLength()
        < QApplication::startDragDistance())
        return;
    // Cleared before the drag starts, so a release that follows finds no press and emits no click.
    m_pressPosition.reset();
    // A local copy, so the closing call after the nested event loop of exec() does not read the
    // member again.
    auto interaction = m_interaction;
    auto* drag = new QDrag(this);
    drag->setMimeData(m_payload());
    drag->setPixmap(grab());
    if (interaction)
        interaction(true);
    drag->exec(Qt::MoveAction);
    if (interaction)
        interaction(false);
}

void SidebarRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressPosition.has_value();
    m_pressPosition.reset();
    // Releasing outside the row cancels the click, as does a drag that has already used up the
    // press.
    if (wasPressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        emit clicked();
}

void SidebarRow::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_menuBuilder)
        return;
    QMenu menu;
    m_menuBuilder(menu);
    if (menu.isEmpty())
        return;
    // Copied for the same reason as in the drag: exec() runs an event loop in which menu actions
    // do their work.
    auto interaction = m_interaction;
    if (interaction)
        interaction(true);
    menu.exec(event->globalPos());
    if (interaction)
        interaction(false);
}

SidebarDropDelegate::Drag SidebarRow::dragAt(const QDropEvent& event) const
{
    // Qt gives a source object only for drags begun in this application, so a null source marks
    // one from outside. The zone is worked out from the pointer's height within the row.
    return {event.mimeData(), event.source() != nullptr,
            SidebarDropDelegate::zoneAt(event.position().toPoint().y(), height()),
            event.possibleActions(), event.modifiers()};
}

void SidebarRow::setDropOnto(bool onto)
{
    if (m_dropOnto == onto)
        return;
    m_dropOnto = onto;
    update();
}

void SidebarRow::dragEnterEvent(QDragEnterEvent* event)
{
    const SidebarDropDelegate::Drag drag = dragAt(*event);
    // Validation happens only here. A refused entry gets no move or drop events, which is why
    // those handlers use the delegate without testing it.
    if (!m_dropDelegate || !m_dropDelegate->validate(drag)) {
        event->ignore();
        return;
    }
    m_dropDelegate->hovered(drag);
    setDropOnto(m_dropDelegate->dropsIntoFolder(drag));
    // Taken even where this spot refuses, so the moves over the row's other parts keep coming.
    event->setDropAction(m_dropDelegate->proposedAction(drag));
    event->accept();
}

void SidebarRow::dragMoveEvent(QDragMoveEvent* event)
{
    const SidebarDropDelegate::Drag drag = dragAt(*event);
    m_dropDelegate->hovered(drag);
    setDropOnto(m_dropDelegate->dropsIntoFolder(drag));
    const Qt::DropAction action = m_dropDelegate->proposedAction(drag);
    // Refuses only the present spot; the next move is judged afresh, so another zone of the same
    // row can still take the drag.
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void SidebarRow::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropOnto(false);
    if (m_dropDelegate)
        m_dropDelegate->exited();
}

void SidebarRow::dropEvent(QDropEvent* event)
{
    setDropOnto(false);
    // perform() fills this with the action to report to the drag's source; it is used only when
    // the drop succeeded.
    Qt::DropAction reported = Qt::IgnoreAction;
    if (m_dropDelegate->perform(dragAt(*event), &reported)) {
        event->setDropAction(reported);
        event->accept();
    } else {
        event->ignore();
    }
}
