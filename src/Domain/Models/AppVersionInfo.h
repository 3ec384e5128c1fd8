#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

class JsonNode;

// The document of the maker's version feed. Decoding is strict: "version", "build" (a whole
// number) and "downloadURL" (a URL) are required; the optional members may be absent or null;
// unknown members are ignored. Only `version`, `build` and `downloadURL` are acted on.
struct AppVersionInfo {
    QString version;
    qint64 build = 0;
    std::optional<QString> minimumOSVersion;
    QUrl downloadURL;
    std::optional<QUrl> releaseNotesURL;
    // Kept as the feed's text; no date is parsed.
    std::optional<QString> publishedAt;

    bool operator==(const AppVersionInfo&) const = default;

    // An update is available only for a greater build number, whatever `version` says.
    bool isNewerThan(qint64 appBuild) const { return build > appBuild; }

    // Throws JsonDecodingError; nothing is kept from a document that fails.
    static AppVersionInfo fromJson(const QByteArray& json);
    static AppVersionInfo decode(const JsonNode& node);
    QJsonObject encode() const;
};
