#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include <QColor>
#include <QFont>
#include <QString>

class UserDefaults;

// The deck chips' look, read from the settings each time a chip is built: text size and family,
// text colour, padding and fill. Colours "system" follow the palette. Pure apart from `read`.
struct DeckChipStyle {
    static inline const QString fontSizeKey = Setting::tessaplumeFontSize.key;
    static inline const QString verticalPaddingKey = Setting::tessaplumeVerticalPadding.key;
    static inline const QString verticalMarginKey = Setting::tessaplumeVerticalMargin.key;
    static inline const QString foregroundKey = Setting::tessaplumeChipForegroundColor.key;
    static inline const QString backgroundKey = Setting::tessaplumeChipBackgroundColor.key;
    static constexpr double kHorizontalPadding = 6;
    static constexpr double kCornerRadius = 12;
    static constexpr double kSpacing = 4;

    double fontSize = 13;
    QString fontFamily;
    QString foregroundRaw = QStringLiteral("system");
    QString backgroundRaw = QStringLiteral("system");
    double verticalPadding = 5;

    static DeckChipStyle read(const UserDefaults& defaults);
    // The bar's height: font size + 2 × padding + 2 × margin (31 with the defaults).
    static double bandHeight(const UserDefaults& defaults);

    QFont font() const;
    // An entry's own image: a square of fontSize + 1.
    double iconSize() const { return fontSize + 1; }
    // A group's symbol: fontSize − 2.
    double symbolSize() const { return fontSize - 2; }
    double chevronSize() const { return fontSize - 5; }
    // Text and symbol colour; `palette` stands for "system".
    QColor foreground(const QColor& paletteText) const;
    // The chevron: the secondary text colour for "system", else the foreground at 70 %.
    QColor chevron(const QColor& paletteSecondary) const;
    // The fill: a faint label colour at 40 % for "system", else the resolved colour.
    QColor background(const QColor& paletteText) const;
};
