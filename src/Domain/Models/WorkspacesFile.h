#pragma once

#include "Domain/Models/WorkspaceSnapshot.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QUuid>

class JsonNode;

// The root record of the workspace file "workspaces.json". Pure value; the workspace store
// writes and reads the file.
struct WorkspacesFile {
    // Format version; written as 1, any integer is accepted on reading.
    qint64 version = 1;
    // When the file was written.
    QDateTime exportedAt;
    QUuid activeWorkspaceID;
    // In ascending sortOrder as written.
    QList<WorkspaceSnapshot> workspaces;

    bool operator==(const WorkspacesFile&) const = default;

    // All or nothing: any missing required member, wrong type, null in a required member or
    // unreadable UUID, date or Base64 text throws JsonDecodingError naming the member's path.
    static WorkspacesFile fromJson(const QByteArray& json);
    static WorkspacesFile decode(const JsonNode& node);

    // The file's bytes: pretty-printed with sorted keys. Throws JsonEncodingError for a value
    // JSON cannot hold (an invalid date, a non-finite ratio).
    QByteArray toJson() const;
    QJsonObject encode() const;
};
