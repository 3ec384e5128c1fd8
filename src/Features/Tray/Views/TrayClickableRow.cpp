#include "Features/Tray/Views/TrayClickableRow.h"

#include <QMouseEvent>

TrayClickableRow::TrayClickableRow(QWidget* parent)
    : QWidget(parent)
{
    // Paints nothing itself, so the popover's background shows through, yet takes every click.
    setAttribute(Qt::WA_NoSystemBackground);
}

void TrayClickableRow::mousePressEvent(QMouseEvent* event)
{
    const bool contextClick =
        event->button() == Qt::RightButton
        || (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::MetaModifier));
    if (contextClick) {
        m_pressed = false;
        // Announced after this handler returns: the menu it opens runs its own loop, during which
        // a deck refresh may rebuild the popover and delete this row.
        QMetaObject::invokeMethod(
            this,
            [this, position = event->globalPosition().toPoint()] {
                emit contextRequested(position);
            },
            Qt::QueuedConnection);
    } else {
        m_pressed = event->button() == Qt::LeftButton;
    }
    event->accept();
}

void TrayClickableRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (wasPressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}
