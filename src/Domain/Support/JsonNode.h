#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <utility>

// One value of a JSON document being decoded, with its path in the document. Every accessor
// checks the exact JSON type and throws JsonDecodingError naming the path, so a record's decoder
// reads like its member table and a single fault fails the whole document:
//
//     const JsonNode root = JsonNode::parse(bytes);
//     info.version = root.member(u"version").toString();
//     info.releaseNotesURL = root.optionalUrl(u"releaseNotesURL");
//
// A required member must be present and not null; an optional one may be absent or null. Members
// a record does not read are ignored. Pure; any thread.
class JsonNode {
public:
    JsonNode(QJsonValue value, QString path);

    // Parses a whole document; throws JsonDecodingError(malformedDocument) when it is not JSON.
    static JsonNode parse(const QByteArray& json);

    const QJsonValue& value() const { return m_value; }
    const QString& path() const { return m_path; }
    bool isNull() const { return m_value.isNull(); }

    // The required member `key` of this object.
    JsonNode member(QStringView key) const;
    // The member `key` of this object, or nothing when it is absent or null.
    std::optional<JsonNode> optionalMember(QStringView key) const;
    // The elements of this array, in order.
    QList<JsonNode> elements() const;
    // The members of this object (a dictionary), in key order.
    QList<std::pair<QString, JsonNode>> entries() const;

    QString toString() const;
    bool toBool() const;
    double toDouble() const;
    // A number with no fraction within the signed 64-bit range (3 and 3.0 read, 3.5 does not).
    qint64 toInteger() const;
    // Upper- or lower-case 36-character text.
    QUuid toUuid() const;
    // Seconds since 2001-01-01 00:00:00 UTC.
    QDateTime toReferenceDate() const;
    // ISO 8601 internet date-time, whole seconds.
    QDateTime toIsoDate() const;
    // Base64 text.
    QByteArray toData() const;
    // A non-empty text that forms a valid URL.
    QUrl toUrl() const;

    // Shorthands for the common optional members.
    std::optional<QString> optionalString(QStringView key) const;
    std::optional<double> optionalDouble(QStringView key) const;
    std::optional<QUuid> optionalUuid(QStringView key) const;
    std::optional<QByteArray> optionalData(QStringView key) const;
    std::optional<QUrl> optionalUrl(QStringView key) const;

private:
    QJsonObject requireObject() const;
    [[noreturn]] void failWrongType(const char* expected) const;
    [[noreturn]] void failInvalid(const QString& detail) const;
    QString childPath(QStringView key) const;

    QJsonValue m_value;
    QString m_path;
};
