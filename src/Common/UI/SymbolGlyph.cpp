/*
 * Paints simple symbols with QPainter and packs them into a QIcon. The shapes are described once,
 * in a unit square with y growing downwards, and the painter's scale turns that square into each
 * pixmap size, so coordinates and line widths grow together. Every size gets a fresh painter, so
 * the pen and brush that a shape leaves behind do not reach the next drawing.
 */
#include "Common/UI/SymbolGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace SymbolGlyph {

namespace {

// Draws `shape` into the unit square [0, 1] × [0, 1].
void draw(QPainter& painter, Shape shape, const QColor& color)
{
    // The width is in unit coordinates too: 0.09 is about 1.4 pixels at size 16 and 5.8 at size
    // 64.
    QPen line(color, 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    // A new Shape needs a case here; without one its icon would consist of transparent pixmaps.
    switch (shape) {
    case Shape::star: {
        QPainterPath star;
        for (int point = 0; point < 10; ++point) {
            const double radius = point % 2 == 0 ? 0.46 : 0.19;
            // Ten corners, 36 degrees apart, alternate between the outer and inner radius,
            // starting straight up at (0.5, 0.07). The two lowest tips reach y = 0.53 + 0.46 × sin
            // 54° ≈ 0.90, so the centre at 0.53 rather than 0.5 leaves similar room above and
            // below.
            const double angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
            const QPointF at(0.5 + radius * std::cos(angle), 0.53 + radius * std::sin(angle));
            point == 0 ? star.moveTo(at) : star.lineTo(at);
        }
        star.closeSubpath();
        // Without the pen the filled shape keeps its exact outline; a stroke would widen it by
        // 0.045 all round.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(star);
        break;
    }
    case Shape::clock:
        painter.drawEllipse(QPointF(0.5, 0.5), 0.4, 0.4);
        painter.drawLine(QPointF(0.5, 0.5), QPointF(0.5, 0.24));
        painter.drawLine(QPointF(0.5, 0.5), QPointF(0.68, 0.6));
        break;
    case Shape::globe:
        painter.drawEllipse(QPointF(0.5, 0.5), 0.4, 0.4);
        painter.drawEllipse(QPointF(0.5, 0.5), 0.17, 0.4);
        painter.drawLine(QPointF(0.1, 0.5), QPointF(0.9, 0.5));
        // At 0.2 above the centre, a circle of radius 0.4 spans x from about 0.154 to 0.846, so
        // this line and the one below end just inside the outline.
        painter.drawLine(QPointF(0.17, 0.3), QPointF(0.83, 0.3));
        painter.drawLine(QPointF(0.17, 0.7), QPointF(0.83, 0.7));
        break;
    case Shape::plus:
        painter.drawLine(QPointF(0.5, 0.16), QPointF(0.5, 0.84));
        painter.drawLine(QPointF(0.16, 0.5), QPointF(0.84, 0.5));
        break;
    case Shape::minus:
        painter.drawLine(QPointF(0.16, 0.5), QPointF(0.84, 0.5));
        break;
    case Shape::heart: {
        QPainterPath heart(QPointF(0.5, 0.86));
        // The two curves mirror each other around x = 0.5, so a change to one needs the same
        // change in the other.
        heart.cubicTo(QPointF(0.05, 0.55), QPointF(0.1, 0.12), QPointF(0.5, 0.3));
        heart.cubicTo(QPointF(0.9, 0.12), QPointF(0.95, 0.55), QPointF(0.5, 0.86));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(heart);
        break;
    }
    case Shape::tag: {
        QPainterPath tag(QPointF(0.12, 0.14));
        tag.lineTo(0.5, 0.14);
        tag.lineTo(0.88, 0.52);
        tag.lineTo(0.52, 0.88);
        tag.lineTo(0.12, 0.5);
        tag.closeSubpath();
        painter.drawPath(tag);
        painter.drawEllipse(QPointF(0.32, 0.34), 0.05, 0.05);
        break;
    }
    case Shape::lock:
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right, so this is
        // the upper half of the ellipse. It ends at the ellipse's middle, y = 0.37, where the two
        // straight legs take over down to the body at 0.46.
        painter.drawArc(QRectF(0.3, 0.12, 0.4, 0.5), 0, 180 * 16);
        painter.drawLine(QPointF(0.3, 0.37), QPointF(0.3, 0.46));
        painter.drawLine(QPointF(0.7, 0.37), QPointF(0.7, 0.46));
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(0.2, 0.46, 0.6, 0.42), 0.06, 0.06);
        break;
    case Shape::eye:
        painter.drawEllipse(QPointF(0.5, 0.5), 0.4, 0.24);
        // Set only after the outline is drawn, so that the pupil alone is filled.
        painter.setBrush(color);
        painter.drawEllipse(QPointF(0.5, 0.5), 0.1, 0.1);
        break;
    case Shape::magnifier:
        painter.drawEllipse(QPointF(0.42, 0.42), 0.26, 0.26);
        // The handle starts where the lens ends on the diagonal: 0.42 + 0.26 × 0.707 ≈ 0.60.
        painter.drawLine(QPointF(0.61, 0.61), QPointF(0.86, 0.86));
        break;
    case Shape::dot:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(0.5, 0.5), 0.3, 0.3);
        break;
    case Shape::ellipsis:
        painter.drawEllipse(QPointF(0.5, 0.5), 0.4, 0.4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (double x : {0.32, 0.5, 0.68})
            painter.drawEllipse(QPointF(x, 0.5), 0.05, 0.05);
        break;
    case Shape::flag: {
        painter.drawLine(QPointF(0.22, 0.1), QPointF(0.22, 0.9));
        QPainterPath cloth(QPointF(0.22, 0.14));
        cloth.lineTo(0.82, 0.14);
        cloth.lineTo(0.66, 0.33);
        cloth.lineTo(0.82, 0.52);
        cloth.lineTo(0.22, 0.52);
        cloth.closeSubpath();
        painter.setBrush(color);
        painter.drawPath(cloth);
        break;
    }
    case Shape::bookmark: {
        QPainterPath mark(QPointF(0.26, 0.1));
        mark.lineTo(0.74, 0.1);
        mark.lineTo(0.74, 0.9);
        mark.lineTo(0.5, 0.68);
        mark.lineTo(0.26, 0.9);
        mark.closeSubpath();
        painter.setBrush(color);
        painter.drawPath(mark);
        break;
    }
    case Shape::envelope:
        painter.drawRoundedRect(QRectF(0.12, 0.24, 0.76, 0.52), 0.05, 0.05);
        painter.drawPolyline(
            QPolygonF({QPointF(0.14, 0.27), QPointF(0.5, 0.54), QPointF(0.86, 0.27)}));
        break;
    case Shape::photos:
        // The rear picture is an open line along its visible edges, because the front frame has no
        // fill that could hide the rest.
        painter.drawPolyline(
            QPolygonF({QPointF(0.24, 0.24), QPointF(0.24, 0.12), QPointF(0.9, 0.12),
                       QPointF(0.9, 0.62), QPointF(0.78, 0.62)}));
        painter.drawRect(QRectF(0.1, 0.26, 0.66, 0.56));
        painter.drawPolyline(QPolygonF({QPointF(0.14, 0.78), QPointF(0.34, 0.54), QPointF(0.5, 0.7),
                                        QPointF(0.6, 0.6), QPointF(0.72, 0.78)}));
        painter.setBrush(color);
        painter.drawEllipse(QPointF(0.58, 0.42), 0.05, 0.05);
        break;
    }
}

} // namespace

QIcon icon(Shape shape, const QColor& color)
{
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        // A new pixmap's content is undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size, size);
        draw(painter, shape, color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace SymbolGlyph
