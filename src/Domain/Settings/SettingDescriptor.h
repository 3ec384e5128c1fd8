#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// What the app knows about one stored setting: its key, the kind of value it holds, its default,
// the range a reader clamps a number to (or the names a choice may hold), the localisation key of
// its label and the settings page that edits it. Every descriptor lives in SettingsRegistry; no
// other code spells a setting's key. Pure value; any thread.
enum class SettingKind {
    flag,   // Boolean
    number, // double, clamped to [minimum, maximum] by readers
    text,   // free text (paths, file names, font families)
    choice, // one of `choices` (an enumeration's raw names); other text reads as the default
    colour, // "system" or "#RRGGBB"
};

// The tab of the settings window that edits a setting; `none` for state the app keeps itself
// (widths, the selected inspector tab).
enum class SettingsPage { none, general, sidebar, deck, menuBar, shortcuts, appearance };

struct SettingDescriptor {
    QString key;
    SettingKind kind = SettingKind::flag;
    QVariant defaultValue;
    double minimum = 0;
    double maximum = 0;
    QStringList choices;
    const char* labelKey = "";
    SettingsPage page = SettingsPage::none;

    bool isNumber() const { return kind == SettingKind::number; }
};
