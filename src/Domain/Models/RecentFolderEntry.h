#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <optional>

class JsonNode;

// One folder of the recently-visited list. `bookmark` is only made for folders outside the
// user's home area. Equal (and hashed) over both fields.
struct RecentFolderEntry {
    QString path;
    std::optional<QByteArray> bookmark;

    bool operator==(const RecentFolderEntry&) const = default;

    // "path" is required, "bookmark" (Base64) optional; throws JsonDecodingError.
    static RecentFolderEntry decode(const JsonNode& node);
    // "path" always, "bookmark" only when there is one.
    QJsonObject encode() const;
};

size_t qHash(const RecentFolderEntry& entry, size_t seed = 0);
