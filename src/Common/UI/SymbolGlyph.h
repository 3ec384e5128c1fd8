#pragma once

#include <QColor>
#include <QIcon>

// Small line drawings that stand in for symbols when neither the icon theme nor the style has a
// picture of them (a star, a clock, a globe, a plus ...), so that no symbol is ever drawn as
// nothing. Drawn in `color` at 16, 32 and 64 pixels. Main thread.
namespace SymbolGlyph {

enum class Shape {
    star,
    clock,
    globe,
    plus,
    minus,
    heart,
    tag,
    lock,
    eye,
    magnifier,
    dot,
    ellipsis,
    flag,
    bookmark,
    envelope,
    photos, // a picture in front of another
};

QIcon icon(Shape shape, const QColor& color);

} // namespace SymbolGlyph
