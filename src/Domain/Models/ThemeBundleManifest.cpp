/*
 * Reads and writes a theme bundle's manifest. Reading parses the bytes and fills the members
 * without judging the version, so the caller has to ask formatSupport before relying on the rest.
 * Writing goes through encode, which refuses an invalid date, and then the pretty printer.
 */
#include "Domain/Models/ThemeBundleManifest.h"

#include "Domain/Support/JsonCoding.h"
#include "Domain/Support/JsonEncodingError.h"
#include "Domain/Support/JsonNode.h"
#include "Domain/Support/JsonWriter.h"

ThemeBundleManifest::FormatSupport ThemeBundleManifest::formatSupport() const
{
    // With the current version at 1, 0 is invalid and 2 is unsupported. Raising the constant would
    // also turn version 1 manifests invalid.
    if (formatVersion < currentFormatVersion)
        return FormatSupport::invalid;
    if (formatVersion > currentFormatVersion)
        return FormatSupport::unsupported;
    return FormatSupport::supported;
}

ThemeBundleManifest ThemeBundleManifest::fromJson(const QByteArray& json)
{
    return decode(JsonNode::parse(json));
}

ThemeBundleManifest ThemeBundleManifest::decode(const JsonNode& node)
{
    ThemeBundleManifest manifest;
    manifest.formatVersion = node.member(u"formatVersion").toInteger();
    manifest.themeName = node.member(u"themeName").toString();
    manifest.appVersion = node.member(u"appVersion").toString();
    manifest.appBuild = node.member(u"appBuild").toString();
    manifest.createdAt = node.member(u"createdAt").toIsoDate();
    return manifest;
}

QByteArray ThemeBundleManifest::toJson() const
{
    return JsonWriter::write(encode(), JsonWriter::Format::pretty);
}

QJsonObject ThemeBundleManifest::encode() const
{
    // Stops before any object is built, so toJson throws as well and yields no partial manifest.
    if (!createdAt.isValid())
        throw JsonEncodingError(QStringLiteral("createdAt"), QStringLiteral("invalid date"));
    return QJsonObject{
        {QStringLiteral("formatVersion"), formatVersion},
        {QStringLiteral("themeName"), themeName},
        {QStringLiteral("appVersion"), appVersion},
        {QStringLiteral("appBuild"), appBuild},
        {QStringLiteral("createdAt"), JsonCoding::isoDateText(createdAt)},
    };
}
