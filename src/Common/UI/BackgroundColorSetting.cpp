/*
 * Turns a stored text into a usable colour, asking the application palette afresh on each call
 * when the text gives none.
 */
#include "Common/UI/BackgroundColorSetting.h"

#include "Common/UI/ColorHex.h"

#include <QApplication>
#include <QPalette>

namespace BackgroundColorSetting {

QColor resolveColor(const QString& text)
{
    if (text != u"system") {
        if (const std::optional<QColor> color = ColorHex::colorFromHex(text))
            return *color;
    }
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

} // namespace BackgroundColorSetting
