#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The colour texts of the appearance settings: six hexadecimal digits, as a rule after one "#".
// Pure functions; any thread.
namespace ColorHex {

// "#0A84FF", "0a84ff" → the opaque sRGB colour; anything else (other lengths, "##...", "system",
// non-hex characters) gives nothing. A leading "+" counts as one of the six characters and is
// accepted, as the standard unsigned parse does.
std::optional<QColor> colorFromHex(const QString& text);

// "#RRGGBB" in upper case, each component rounded half away from zero; nothing for an invalid
// colour or one outside the sRGB gamut.
std::optional<QString> toHexRGB(const QColor& color);

} // namespace ColorHex
