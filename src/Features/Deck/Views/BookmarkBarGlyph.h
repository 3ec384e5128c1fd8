#pragma once

#include <QIcon>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The deck's pictogram: a bookmark ribbon, optionally with a round plus badge cut into its right
// side. The toolbar shows it as a template (mask) icon tinted like its other symbols.
class BookmarkBarGlyph {
public:
    enum class Badge { none, add };

    // Ribbon outline in `rect`, the top `topTrim` of its height left empty, with a notch reaching
    // 0.2 of the height up from the bottom edge.
    static QPainterPath ribbonPath(const QRectF& rect, double topTrim);
    // A plus of two rounded bars `thickness` wide, spanning `rect`.
    static QPainterPath plusPath(const QRectF& rect, double thickness);

    // Draws the glyph in an s × s square at the origin, in `color`; transparent elsewhere.
    static void paint(QPainter& painter, Badge badge, double size, const QColor& color);

    // The glyph as a mask icon rendered at 3× scale, made once per badge and size and kept for
    // the process's life. Main thread only.
    static QIcon templateImage(Badge badge, double size);
    // The glyph in `color` at 3× scale: a mask icon is tinted by macOS alone, so elsewhere a
    // toolbar draws it in its own text colour (light on a dark toolbar). Main thread only.
    static QIcon tinted(Badge badge, double size, const QColor& color);
    // The cache key: "none-20.0", "add-20.0".
    static QString cacheKey(Badge badge, double size);
};
