#include "Domain/Models/ThemeSettings.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/JsonNode.h"
#include "Domain/Support/JsonWriter.h"

#include <QHash>

namespace {

template <typename Table> bool containsAllKeys(const Table& table, const auto& dictionary)
{
    for (const auto& [key, defaultValue] : table) {
        if (!dictionary.contains(key))
            return false;
    }
    return true;
}

template <typename Value> QJsonObject encodeDictionary(const QMap<QString, Value>& dictionary)
{
    QJsonObject object;
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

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
    static const QStringList keys{
        Setting::toolbarBackgroundImageFilename.key,
        Setting::sidebarBackgroundImageFilename.key,
    };
    return keys;
}

std::optional<ThemeSettings::KeyKind> ThemeSettings::kindOfKey(const QString& key)
{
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
    if (!containsAllKeys(stringDefaults(), strings) || !containsAllKeys(doubleDefaults(), doubles)
        || !containsAllKeys(boolDefaults(), bools))
        return false;
    for (const QString& key : imageKeys()) {
        if (!images.contains(key))
            return false;
    }
    return true;
}

ThemeSettings ThemeSettings::fromJson(const QByteArray& json)
{
    return decode(JsonNode::parse(json));
}

ThemeSettings ThemeSettings::decode(const JsonNode& node)
{
    ThemeSettings settings;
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
    return QJsonObject{
        {QStringLiteral("strings"), encodeDictionary(strings)},
        {QStringLiteral("doubles"), encodeDictionary(doubles)},
        {QStringLiteral("bools"), encodeDictionary(bools)},
        {QStringLiteral("images"), encodeDictionary(images)},
    };
}
