/*
 * Fills its whole rectangle with the palette's Mid colour, so the geometry it is given sets the
 * thickness.
 */
#include "Features/Panes/Views/PaneSeparatorLine.h"

#include <QPainter>

PaneSeparatorLine::PaneSeparatorLine(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PaneSeparatorLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
}
