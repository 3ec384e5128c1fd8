#include "Features/Deck/Views/BookmarkBarGlyph.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr double kRenderScale = 3.0;

// The ribbon's frame: 0.58 s wide, s high, centred in the square.
QRectF ribbonFrame(double size)
{
    const double width = 0.58 * size;
    return QRectF((size - width) / 2, 0, width, size);
}

QRectF centredSquare(const QPointF& centre, double edge)
{
    return QRectF(centre.x() - edge / 2, centre.y() - edge / 2, edge, edge);
}

} // namespace

QPainterPath BookmarkBarGlyph::ribbonPath(const QRectF& rect, double topTrim)
{
    const double height = rect.height();
    const double top = rect.top() + topTrim * height;
    const double radius = 0.16 * rect.width();
    QPainterPath path;
    path.moveTo(rect.left(), top + radius);
    path.quadTo(QPointF(rect.left(), top), QPointF(rect.left() + radius, top));
    path.lineTo(rect.right() - radius, top);
    path.quadTo(QPointF(rect.right(), top), QPointF(rect.right(), top + radius));
    path.lineTo(rect.right(), rect.bottom());
    path.lineTo(rect.center().x(), rect.bottom() - 0.2 * height);
    path.lineTo(rect.left(), rect.bottom());
    path.closeSubpath();
    return path;
}

QPainterPath BookmarkBarGlyph::plusPath(const QRectF& rect, double thickness)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double corner = thickness / 2;
    path.addRoundedRect(
        QRectF(rect.left(), rect.center().y() - thickness / 2, rect.width(), thickness), corner,
        corner);
    path.addRoundedRect(
        QRectF(rect.center().x() - thickness / 2, rect.top(), thickness, rect.height()), corner,
        corner);
    return path;
}

void BookmarkBarGlyph::paint(QPainter& painter, Badge badge, double size, const QColor& color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillPath(ribbonPath(ribbonFrame(size), 0.05), color);
    if (badge == Badge::none)
        return;
    // Each layer is drawn on the shared image in turn; the hole is cut before the badge lands,
    // which composites the same as drawing the two layers as separate groups.
    const QPointF badgeCentre(size / 2 + 0.16 * size, size / 2);
    QPainterPath hole;
    hole.addEllipse(centredSquare(badgeCentre, 0.7 * size));
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillPath(hole, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    QImage badgeLayer(painter.device()->width(), painter.device()->height(),
                      QImage::Format_ARGB32_Premultiplied);
    badgeLayer.fill(Qt::transparent);
    {
        QPainter layer(&badgeLayer);
        layer.setTransform(painter.transform());
        layer.setRenderHint(QPainter::Antialiasing);
        QPainterPath disc;
        disc.addEllipse(centredSquare(badgeCentre, 0.56 * size));
        layer.fillPath(disc, color);
        layer.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        layer.fillPath(plusPath(centredSquare(badgeCentre, 0.3 * size), 0.085 * size), Qt::black);
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(0, 0, badgeLayer);
    painter.restore();
}

QString BookmarkBarGlyph::cacheKey(Badge badge, double size)
{
    QString number = QString::number(size, 'g', 15);
    if (!number.contains('.') && !number.contains('e'))
        number += QStringLiteral(".0");
    return (badge == Badge::add ? QStringLiteral("add-") : QStringLiteral("none-")) + number;
}

QIcon BookmarkBarGlyph::templateImage(Badge badge, double size)
{
    static QHash<QString, QIcon> cache;
    const QString key = cacheKey(badge, size);
    if (const auto cached = cache.constFind(key); cached != cache.constEnd())
        return *cached;
    QIcon icon = tinted(badge, size, Qt::black);
    icon.setIsMask(true);
    cache.insert(key, icon);
    return icon;
}

QIcon BookmarkBarGlyph::tinted(Badge badge, double size, const QColor& color)
{
    const int pixels = qMax(1, qRound(size * kRenderScale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(kRenderScale, kRenderScale);
        paint(painter, badge, size, color);
    }
    image.setDevicePixelRatio(kRenderScale);
    return QIcon(QPixmap::fromImage(image));
}
