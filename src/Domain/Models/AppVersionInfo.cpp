/*
 * Converts the version feed's document to and from AppVersionInfo. `fromJson` parses the bytes and
 * passes the root to `decode`, which throws on the first member that does not fit, so callers get
 * a complete value or none.
 */
#include "Domain/Models/AppVersionInfo.h"

#include "Domain/Support/JsonNode.h"

AppVersionInfo AppVersionInfo::fromJson(const QByteArray& json)
{
    return decode(JsonNode::parse(json));
}

AppVersionInfo AppVersionInfo::decode(const JsonNode& node)
{
    AppVersionInfo info;
    info.version = node.member(u"version").toString();
    info.build = node.member(u"build").toInteger();
    info.minimumOSVersion = node.optionalString(u"minimumOSVersion");
    info.downloadURL = node.member(u"downloadURL").toUrl();
    info.releaseNotesURL = node.optionalUrl(u"releaseNotesURL");
    info.publishedAt = node.optionalString(u"publishedAt");
    return info;
}

QJsonObject AppVersionInfo::encode() const
{
    // `build` is written as a number, as `decode` expects, and URLs in fully encoded form.
    QJsonObject object{
        {QStringLiteral("version"), version},
        {QStringLiteral("build"), build},
        {QStringLiteral("downloadURL"), downloadURL.toString(QUrl::FullyEncoded)},
    };
    // An unset optional member is left out instead of written as null; `decode` reads both the
    // same way.
    if (minimumOSVersion)
        object.insert(QStringLiteral("minimumOSVersion"), *minimumOSVersion);
    if (releaseNotesURL)
        object.insert(QStringLiteral("releaseNotesURL"),
                      releaseNotesURL->toString(QUrl::FullyEncoded));
    if (publishedAt)
        object.insert(QStringLiteral("publishedAt"), *publishedAt);
    return object;
}
