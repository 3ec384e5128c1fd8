/*
 * Computes the rounded outlines of a layout in points, then strokes them in black on a transparent
 * image that is cached by key.
 */
#include "Features/Panes/Views/PaneLayoutGlyph.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace PaneLayoutGlyph {

QList<Outline> outlines(const QList<QRectF>& cells, QSizeF offered)
{
    constexpr double aspect = 1.3;
    // An offer of 18 by 14 gives W 18 and H about 13.85, which fits; a lower offer makes the
    // height decide instead.
    double W = offered.width(), H = W / aspect;
    if (H > offered.height()) {
        H = offered.height();
        W = H * aspect;
    }
    const double originX = (offered.width() - W) / 2, originY = (offered.height() - H) / 2;
    const double gap = 0.09 * std::min(W, H);
    QList<Outline> result;
    for (const QRectF& cell : cells) {
        // Each cell loses half a gap on every side, so neighbours end up one whole gap apart.
        const double cw = std::max(W * cell.width() - gap, 0.0);
        const double ch = std::max(H * cell.height() - gap, 0.0);
        const double cx = originX + W * (cell.x() + cell.width() / 2);
        const double cy = originY + H * (cell.y() + cell.height() / 2);
        result.append({QRectF(cx - cw / 2, cy - ch / 2, cw, ch), 0.18 * std::min(cw, ch)});
    }
    return result;
}

QImage image(const QString& key, const QList<QRectF>& cells, double scale)
{
    // A hit ignores cells and scale, so the key must differ whenever either of them does.
    static QHash<QString, QImage> cache;
    if (auto found = cache.constFind(key); found != cache.cend())
        return *found;
    // NaN needs its own test because std::max would return it here.
    const double renderScale = std::isnan(scale) ? 1.0 : std::max(scale, 1.0);
    // Rounded up so that fractional scales lose no edge: 1.25 gives 23 by 18 pixels.
    QImage image(QSize(qCeil(18 * renderScale), qCeil(14 * renderScale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(renderScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double lineWidth = 1.3;
    painter.setPen(QPen(Qt::black, lineWidth));
    for (const Outline& outline : outlines(cells, QSizeF(18, 14))) {
        // Stroked inside its own bounds.
        const QRectF inner =
            outline.rect.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        if (inner.width() <= 0 || inner.height() <= 0)
            continue;
        painter.drawRoundedRect(inner, std::max(outline.radius - lineWidth / 2, 0.0),
                                std::max(outline.radius - lineWidth / 2, 0.0));
    }
    painter.end();
    cache.insert(key, image);
    return image;
}

} // namespace PaneLayoutGlyph
