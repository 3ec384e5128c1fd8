#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class JsonNode;

// A theme: the captured appearance settings, keyed by user-defaults key, in three typed tables
// (18 texts, 6 numbers, 5 switches) plus the two background-image file names. No other setting
// belongs to a theme. Capturing from and applying to the user defaults lives beside the defaults
// store (ThemeSettingsDefaults); this record holds the key tables and the rules on them.
struct ThemeSettings {
    QMap<QString, QString> strings;
    QMap<QString, double> doubles;
    QMap<QString, bool> bools;
    // Image key → bare file name; empty text when no image is set.
    QMap<QString, QString> images;

    bool operator==(const ThemeSettings&) const = default;

    // The theme keys with their defaults, in table order.
    static const QList<std::pair<QString, QString>>& stringDefaults();
    static const QList<std::pair<QString, double>>& doubleDefaults();
    static const QList<std::pair<QString, bool>>& boolDefaults();
    // "toolbarBackgroundImageFilename", "sidebarBackgroundImageFilename".
    static const QStringList& imageKeys();

    enum class KeyKind { string, number, boolean, image };
    // Which table `key` belongs to, or nothing for a key outside the theme.
    static std::optional<KeyKind> kindOfKey(const QString& key);

    // Every table key is present in its dictionary (values and extra keys do not count).
    bool hasAllRequiredKeys() const;

    // Only what a theme may set, each value checked against its setting: colours "system" or
    // "#RRGGBB" (read with an optional "#" in either case, kept in upper case), enumeration keys
    // one of their case names, numbers finite and clamped to the setting's range, image names of
    // the picture stores' own form (anything else becomes "", no picture). A key outside the
    // tables, or a value that fails its check, is left out (an image: set to "") and its key
    // appended to `rejected`. Keys missing here stay missing.
    ThemeSettings checked(QStringList* rejected = nullptr) const;

    // The bare file name a picture store gives a picture for `imageKey`: "toolbar-bg-" or
    // "sidebar-bg-", an upper-case UUID, "." and a lower-case alphanumeric extension.
    static bool isStoreImageName(const QString& imageKey, const QString& name);

    // The four members "strings", "doubles", "bools" and "images" are required, each an object
    // whose values have its type; keys inside them are not restricted. Throws JsonDecodingError.
    static ThemeSettings fromJson(const QByteArray& json);
    static ThemeSettings decode(const JsonNode& node);
    // A stored theme file: compact.
    QByteArray toJson() const;
    QJsonObject encode() const;
};
