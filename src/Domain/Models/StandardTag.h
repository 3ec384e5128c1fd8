#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The seven standard colour tags and their names. Colour indexes follow the numbering stored in
// tag attributes: 1 gray, 2 green, 3 purple, 4 blue, 5 yellow, 6 red, 7 orange; 0 is no colour.
//
// The names in the user's language are loaded once at start-up (main thread, before any item is
// read); every other function may then be called from any thread.
class StandardTag {
public:
    StandardTag() = delete;

    // English name of each colour index; position 0 is unused (empty).
    static const std::array<QString, 8>& englishNames();

    // Fills the names in the user's language from the localisation keys "tags.label.none",
    // "tags.label.gray" ... "tags.label.orange" (positions 0 to 7). A key without a text gives
    // the English name, so a missing translation never leaks a key into a stored tag.
    static void loadLocalizedNames();

    // Replaces the names in the user's language (position = colour index, 0 = no colour).
    static void setLocalizedNames(const QStringList& names);
    static QStringList localizedNames();

    // The colour index 1 to 7 of a standard name in the user's language or in English, else
    // nothing. Case does not count, since other programs write "red" for the red tag;
    // canonically equivalent texts are equal. O(1) in the table size.
    static std::optional<int> colorIndex(const QString& name);

    // The name under which a colour is written and shown: the user-language name when one is
    // loaded and not empty, else the English name; the empty text outside 1 to 7.
    static QString localizedName(int colorIndex);
};
