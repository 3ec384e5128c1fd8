/*
 * Paints small icons at run time and prepares text for action titles. Both icons start from the
 * same transparent canvas and use fractions of the requested size as coordinates, so their shapes
 * scale with it.
 */
#include "Features/Workspaces/Views/WorkspaceSymbols.h"

#include <QPainter>
#include <QPainterPath>

namespace WorkspaceSymbols {

namespace {

// A transparent canvas of `size` points square, drawn in points.
QPixmap canvas(int size, qreal devicePixelRatio)
{
    // A size of 10 at a ratio of 2 allocates 20 by 20 pixels, while the painter still works in
    // coordinates from 0 to 10.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap lock(int size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap = canvas(size, devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF body(s * 0.15, s * 0.45, s * 0.7, s * 0.5);
    // The stroke never gets thinner than 1 point: size 10 gives 1.2, but size 8 would give 0.96
    // and is raised to 1.
    painter.setPen(QPen(color, std::max(1.0, s * 0.12)));
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half turn, here the upper
    // half.
    painter.drawArc(QRectF(s * 0.28, s * 0.08, s * 0.44, s * 0.6), 0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(body, s * 0.08, s * 0.08);
    return pixmap;
}

QPixmap trash(int size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap = canvas(size, devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    painter.setPen(QPen(color, std::max(1.0, s * 0.09), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(s * 0.12, s * 0.24), QPointF(s * 0.88, s * 0.24));
    painter.drawLine(QPointF(s * 0.4, s * 0.1), QPointF(s * 0.6, s * 0.1));
    QPainterPath bin;
    bin.moveTo(s * 0.22, s * 0.3);
    bin.lineTo(s * 0.28, s * 0.9);
    bin.lineTo(s * 0.72, s * 0.9);
    bin.lineTo(s * 0.78, s * 0.3);
    // The path stays open at the top, and as the painter has no brush by default, only its outline
    // is drawn.
    painter.drawPath(bin);
    painter.drawLine(QPointF(s * 0.42, s * 0.42), QPointF(s * 0.42, s * 0.78));
    painter.drawLine(QPointF(s * 0.58, s * 0.42), QPointF(s * 0.58, s * 0.78));
    return pixmap;
}

QString escapedForAction(QString text)
{
    // A single "&" in action text marks a shortcut letter, and a doubled one shows as "&": "R&D"
    // becomes "R&&D". Apply it once only, since a second pass doubles the signs again.
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace WorkspaceSymbols
