#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

class JsonNode;

// The "manifest.json" entry of a theme bundle. Its date is ISO 8601 text in UTC with whole
// seconds, unlike every other JSON record of the app.
struct ThemeBundleManifest {
    // The version bundles are written with, and the only one read.
    static constexpr qint64 currentFormatVersion = 1;

    qint64 formatVersion = currentFormatVersion;
    QString themeName;
    QString appVersion;
    QString appBuild;
    QDateTime createdAt;

    bool operator==(const ThemeBundleManifest&) const = default;

    // How a reader must treat the manifest's format version.
    enum class FormatSupport { supported, invalid, unsupported };
    // Below 1 is invalid, above 1 is a newer format this app cannot read.
    FormatSupport formatSupport() const;

    // All five members required; "createdAt" must be an internet date-time with whole seconds.
    // Throws JsonDecodingError.
    static ThemeBundleManifest fromJson(const QByteArray& json);
    static ThemeBundleManifest decode(const JsonNode& node);
    // Pretty-printed with sorted keys; the date in UTC with whole seconds.
    QByteArray toJson() const;
    QJsonObject encode() const;
};
