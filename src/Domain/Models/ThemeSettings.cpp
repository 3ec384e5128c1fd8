/*
 * Defines which settings belong to a theme, with their defaults, and checks and converts a set of
 * theme values. The default tables and the image key list drive the rest: kindOfKey is built from
 * them, hasAllRequiredKeys tests against them, and checked uses the kind to keep, adjust or reject
 * each entry. Decoding copies any key it finds, so values from outside must pass through checked
 * before the key and range rules hold.
 */
#include "Domain/Models/ThemeSettings.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/JsonNode.h"
#include "Domain/Support/JsonWriter.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

template <typename Table> bool containsAllKeys(const Table& table, const auto& dictionary)
{
    for (const auto& [key, defaultValue] : table) {
        if (!dictionary.contains(key))
            return false;
    }
    return true;
}

// QJsonObject needs each value converted, so one template serves the text, number and boolean maps
// alike.
template <typename Value> QJsonObject encodeDictionary(const QMap<QString, Value>& dictionary)
{
    QJsonObject object;
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// The stored form of a colour text, or nothing when it is neither "system" nor six hex digits.
std::optional<QString> checkedColor(const QString& raw)
{
    if (raw == u"system")
        return raw;
    // Accepts six hex digits with or without the hash and stores one form: "a1b2c3" and "#a1b2c3"
    // both become "#A1B2C3". "#fff" is too short and gives nothing.
    static const QRegularExpression hex(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch match = hex.match(raw);
    if (!match.hasMatch())
        return std::nullopt;
    return QLatin1Char('#') + match.captured(1).toUpper();
}

std::optional<QString> checkedString(const QString& key, const QString& value)
{
    // Choices keep to the names the registry allows; everything else is a colour.
    if (const SettingDescriptor* setting = SettingsRegistry::find(key);
        setting && setting->kind == SettingKind::choice) {
        // A choice must equal an allowed name exactly; it does not fall through to the colour
        // check, so a hex colour cannot end up in a choice setting.
        if (setting->choices.contains(value))
            return value;
        return std::nullopt;
    }
    return checkedColor(value);
}

// The range of each number setting, as the settings window's sliders offer it.
std::pair<double, double> numberRange(const QString& key)
{
    if (const SettingDescriptor* setting = SettingsRegistry::find(key);
        setting && setting->isNumber())
        return {setting->minimum, setting->maximum};
    // Used when the registry has no number setting under this key.
    return {0.0, 1.0};
}

} // namespace

// Each table both supplies defaults and lists required keys. Adding an entry makes
// hasAllRequiredKeys return false for settings saved without it.
const QList<std::pair<QString, QString>>& ThemeSettings::stringDefaults()
{
    static const QString system = QStringLiteral("system");
    static const QList<std::pair<QString, QString>> table{
        {Setting::focusColor.key, system},
        {Setting::appearanceMode.key, system},
        {Setting::tessaplumeBackgroundColor.key, system},
        {Setting::pathBarBackgroundColor.key, system},
        {Setting::menuBarBackgroundColor.key, system},
        {Setting::menuBarForegroundColor.key, system},
        {Setting::sidebarBackgroundColor.key, system},
        {Setting::sidebarForegroundColor.key, system},
        {Setting::sidebarImageFit.key, QStringLiteral("sidebarHeight")},
        {Setting::filePanelBackgroundColor.key, system},
        {Setting::filePanelZebraColor.key, system},
        {Setting::filePanelForegroundColor.key, system},
        {Setting::rightSidebarBackgroundColor.key, system},
        {Setting::rightSidebarForegroundColor.key, system},
        {Setting::tabBarBackgroundColor.key, system},
        {Setting::tabBarForegroundColor.key, system},
        {Setting::tessaplumeChipBackgroundColor.key, system},
        {Setting::tessaplumeChipForegroundColor.key, system},
    };
    return table;
}

const QList<std::pair<QString, double>>& ThemeSettings::doubleDefaults()
{
    static const QList<std::pair<QString, double>> table{
        {Setting::menuBarBackgroundOpacity.key, 1.0},
        {Setting::sidebarBackgroundOpacity.key, 1.0},
        {Setting::sidebarToolbarImageOpacity.key, 1.0},
        {Setting::sidebarBackgroundImageHPosition.key, 0.0},
        {Setting::toolbarBackgroundImageOpacity.key, 1.0},
        {Setting::toolbarBackgroundImageVPosition.key, 0.5},
    };
    return table;
}

const QList<std::pair<QString, bool>>& ThemeSettings::boolDefaults()
{
    static const QList<std::pair<QString, bool>> table{
        {Setting::pathBarMatchesToolbar.key, false},
        {Setting::pathBarMatchesFilePanel.key, false},
        {Setting::sidebarUseToolbarImage.key, false},
        {Setting::rightSidebarMatchesFilePanel.key, true},
        {Setting::tabBarMatchesFilePanel.key, true},
    };
    return table;
}

const QStringList& ThemeSettings::imageKeys()
{
    // The order matters: isStoreImageName takes position 0 as the toolbar image.
    static const QStringList keys{
        Setting::toolbarBackgroundImageFilename.key,
        Setting::sidebarBackgroundImageFilename.key,
    };
    return keys;
}

std::optional<ThemeSettings::KeyKind> ThemeSettings::kindOfKey(const QString& key)
{
    // Built once, on the first call, from the four lists. A key placed in two lists would keep the
    // kind inserted last, so keys must be unique across them.
    static const QHash<QString, KeyKind> kinds = [] {
        QHash<QString, KeyKind> result;
        for (const auto& entry : stringDefaults())
            result.insert(entry.first, KeyKind::string);
        for (const auto& entry : doubleDefaults())
            result.insert(entry.first, KeyKind::number);
        for (const auto& entry : boolDefaults())
            result.insert(entry.first, KeyKind::boolean);
        for (const QString& imageKey : imageKeys())
            result.insert(imageKey, KeyKind::image);
        return result;
    }();
    const auto it = kinds.constFind(key);
    if (it == kinds.constEnd())
        return std::nullopt;
    return *it;
}

bool ThemeSettings::hasAllRequiredKeys() const
{
    // Only the presence of keys counts; values are not looked at and extra keys do no harm.
    if (!containsAllKeys(stringDefaults(), strings) || !containsAllKeys(doubleDefaults(), doubles)
        || !containsAllKeys(boolDefaults(), bools))
        return false;
    for (const QString& key : imageKeys()) {
        if (!images.contains(key))
            return false;
    }
    return true;
}

// Builds a new value from the entries that pass and leaves this one unchanged. Missing keys are
// not filled with defaults. Rejected keys are appended to the caller's list, which is not cleared
// first and may be null; a bad key present in two maps is listed twice.
ThemeSettings ThemeSettings::checked(QStringList* rejected) const
{
    ThemeSettings result;
    const auto reject = [rejected](const QString& key) {
        if (rejected)
            rejected->append(key);
    };
    for (auto it = strings.constBegin(); it != strings.constEnd(); ++it) {
        // An unknown key, or one that belongs to another kind, is rejected here before its value
        // is examined.
        const auto value = kindOfKey(it.key()) == KeyKind::string
                               ? checkedString(it.key(), it.value())
                               : std::nullopt;
        if (value)
            result.strings.insert(it.key(), *value);
        else
            reject(it.key());
    }
    for (auto it = doubles.constBegin(); it != doubles.constEnd(); ++it) {
        // NaN and infinities are rejected and not clamped: clamping would let NaN through and turn
        // an infinity into a limit.
        if (kindOfKey(it.key()) != KeyKind::number || !std::isfinite(it.value())) {
            reject(it.key());
            continue;
        }
        // A finite number out of range is corrected without being reported: in a range of 0 to 1,
        // 1.4 is stored as 1.0.
        const auto [low, high] = numberRange(it.key());
        result.doubles.insert(it.key(), std::clamp(it.value(), low, high));
    }
    for (auto it = bools.constBegin(); it != bools.constEnd(); ++it) {
        if (kindOfKey(it.key()) == KeyKind::boolean)
            result.bools.insert(it.key(), it.value());
        else
            reject(it.key());
    }
    for (auto it = images.constBegin(); it != images.constEnd(); ++it) {
        if (kindOfKey(it.key()) != KeyKind::image) {
            reject(it.key());
            continue;
        }
        // An empty name is accepted.
        const bool usable = it.value().isEmpty() || isStoreImageName(it.key(), it.value());
        if (!usable)
            reject(it.key());
        // Unlike the other kinds, a rejected image name keeps its key with an empty value. The key
        // is still reported, yet hasAllRequiredKeys does not fail because of it.
        result.images.insert(it.key(), usable ? it.value() : QString());
    }
    return result;
}

bool ThemeSettings::isStoreImageName(const QString& imageKey, const QString& name)
{
    // The name must be a prefix, an upper-case UUID and a lower-case extension of 1 to 10 letters
    // or digits. The pattern has no place for a path separator, so a name cannot point into
    // another folder.
    static const QRegularExpression form(
        QStringLiteral("^(toolbar|sidebar)-bg-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                       "[0-9A-F]{12}\\.[a-z0-9]{1,10}$"));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return false;
    // Every key other than the toolbar's gets the sidebar prefix, so the kind test below is needed
    // to turn away keys that are not images. A toolbar file name under the sidebar key fails on
    // the prefix.
    const QString prefix =
        imageKey == imageKeys().at(0) ? QStringLiteral("toolbar") : QStringLiteral("sidebar");
    return kindOfKey(imageKey) == KeyKind::image && match.captured(1) == prefix;
}

ThemeSettings ThemeSettings::fromJson(const QByteArray& json)
{
    return decode(JsonNode::parse(json));
}

ThemeSettings ThemeSettings::decode(const JsonNode& node)
{
    ThemeSettings settings;
    // Each dictionary is read with its own value type, but keys are taken as they come, including
    // ones no table knows.
    for (const auto& [key, value] : node.member(u"strings").entries())
        settings.strings.insert(key, value.toString());
    for (const auto& [key, value] : node.member(u"doubles").entries())
        settings.doubles.insert(key, value.toDouble());
    for (const auto& [key, value] : node.member(u"bools").entries())
        settings.bools.insert(key, value.toBool());
    for (const auto& [key, value] : node.member(u"images").entries())
        settings.images.insert(key, value.toString());
    return settings;
}

QByteArray ThemeSettings::toJson() const
{
    return JsonWriter::write(encode(), JsonWriter::Format::compact);
}

QJsonObject ThemeSettings::encode() const
{
    // All four dictionaries are written even when empty, because decode asks for each of them by
    // name.
    return QJsonObject{
        {QStringLiteral("strings"), encodeDictionary(strings)},
        {QStringLiteral("doubles"), encodeDictionary(doubles)},
        {QStringLiteral("bools"), encodeDictionary(bools)},
        {QStringLiteral("images"), encodeDictionary(images)},
    };
}
