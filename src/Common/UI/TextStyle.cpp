#include "Common/UI/TextStyle.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace TextStyle {

namespace {

// Point sizes relative to body text, after the desktop's usual ladder.
double sizeOffset(Style style)
{
    switch (style) {
    case Style::title:
        return 9;
    case Style::headline:
    case Style::body:
        return 0;
    case Style::callout:
        return -1;
    case Style::subheadline:
        return -2;
    case Style::caption:
    case Style::caption2:
        return -3;
    }
    return 0;
}

} // namespace

QFont font(Style style, const QFont& base, std::optional<QFont::Weight> weight)
{
    QFont result = base;
    const double baseSize = base.pointSizeF() > 0 ? base.pointSizeF() : 10;
    result.setPointSizeF(std::max(6.0, baseSize + sizeOffset(style)));
    if (weight)
        result.setWeight(*weight);
    else if (style == Style::headline)
        result.setWeight(QFont::Bold);
    return result;
}

QColor color(Level level, const QWidget& widget)
{
    QColor text = widget.palette().color(QPalette::WindowText);
    switch (level) {
    case Level::primary:
        return text;
    case Level::secondary:
        text.setAlphaF(0.62);
        return text;
    case Level::tertiary:
        text.setAlphaF(0.4);
        return text;
    }
    return text;
}

void apply(QWidget& widget, Style style, Level level, std::optional<QFont::Weight> weight)
{
    // From the application font, so that styling a widget twice does not compound.
    widget.setFont(font(style, QApplication::font(&widget), weight));
    QPalette palette = widget.palette();
    const QColor textColor = color(level, widget);
    palette.setColor(QPalette::WindowText, textColor);
    palette.setColor(QPalette::Text, textColor);
    widget.setPalette(palette);
}

} // namespace TextStyle
