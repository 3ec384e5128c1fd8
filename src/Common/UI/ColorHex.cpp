/*
 * Converts between six-digit hexadecimal texts and QColor, with an empty optional for input that
 * has no counterpart on the other side.
 */
#include "Common/UI/ColorHex.h"

#include <cmath>

namespace ColorHex {

std::optional<QColor> colorFromHex(const QString& text)
{
    const QStringView digits = text.startsWith(u'#') ? QStringView(text).mid(1) : QStringView(text);
    if (digits.size() != 6)
        return std::nullopt;
    QStringView number = digits;
    if (number.startsWith(u'+'))
        number = number.mid(1);
    // Checked by hand because toUInt() in base 16 also takes a "0x" prefix and surrounding spaces:
    // "0x12AB" has six characters and would otherwise pass as a colour.
    for (const QChar c : number) {
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
    }
    bool ok = false;
    const uint value = number.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgbF(static_cast<float>((value >> 16) & 0xFF) / 255.0f,
                            static_cast<float>((value >> 8) & 0xFF) / 255.0f,
                            static_cast<float>(value & 0xFF) / 255.0f, 1.0f);
}

std::optional<QString> toHexRGB(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    // Extended sRGB keeps components outside 0...1, which no "#RRGGBB" can express.
    const QColor rgb = color.toExtendedRgb();
    float components[3];
    rgb.getRgbF(&components[0], &components[1], &components[2]);
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        // Tested before rounding, since 1.001 would round to 255 and hide that the colour is out
        // of range.
        if (components[i] < 0.0f || components[i] > 1.0f)
            return std::nullopt;
        bytes[i] = static_cast<int>(std::lround(static_cast<double>(components[i]) * 255.0));
    }
    // Each byte is padded to two digits, so 10 becomes "0a" and then "0A"; without the zero the
    // text would be too short for colorFromHex().
    return QStringLiteral("#%1%2%3")
        .arg(bytes[0], 2, 16, QLatin1Char('0'))
        .arg(bytes[1], 2, 16, QLatin1Char('0'))
        .arg(bytes[2], 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace ColorHex
