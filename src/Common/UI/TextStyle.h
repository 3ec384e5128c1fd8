#pragma once

#include <QColor>
#include <QFont>

#include <optional>

class QWidget;

// The text styles and foreground levels the app's small views share, derived from the
// application font so they follow the user's font size. Main thread.
namespace TextStyle {

enum class Style { title, headline, body, callout, subheadline, caption, caption2 };
enum class Level { primary, secondary, tertiary };

// `base` resized (and, for the headline, made bold) to the style; `weight` overrides the weight
// when given.
QFont font(Style style, const QFont& base, std::optional<QFont::Weight> weight = std::nullopt);

// The text colour of `level` in `widget`'s palette.
QColor color(Level level, const QWidget& widget);

// Gives `widget` the font of `style` and the text colour of `level`.
void apply(QWidget& widget, Style style, Level level = Level::primary,
           std::optional<QFont::Weight> weight = std::nullopt);

} // namespace TextStyle
