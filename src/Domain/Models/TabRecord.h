#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

class JsonNode;

// One saved tab of a workspace. A local tab has the folder's path and, only for a folder
// outside the user's home scope, a bookmark of it; a remote tab has an empty path and the id of
// its saved remote connection.
struct TabRecord {
    QString urlPath;
    std::optional<QByteArray> bookmarkData;
    // Raw name of the tab's view mode ("icon", "list", "column", "gallery"); any text is kept.
    QString viewModeRaw;
    double iconSize = 0;
    bool isActive = false;
    // 0-based position in its panel.
    qint64 index = 0;
    std::optional<QUuid> remoteConnectionID;

    bool operator==(const TabRecord&) const = default;

    // Throws JsonDecodingError.
    static TabRecord decode(const JsonNode& node);
    QJsonObject encode() const;
};
