#pragma once

#include "Domain/Models/LayoutRatios.h"
#include "Domain/Models/PanelSnapshotRecord.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

class JsonNode;

// One saved workspace: the window's pane layout, active panel, split ratios and every panel's
// tabs. `id`, `name`, `isDefault`, `sortOrder` and the two dates are its identity; the rest is
// its captured content. Dates are UTC.
struct WorkspaceSnapshot {
    QUuid id;
    // The user's name; may be empty (see displayName()).
    QString name;
    bool isDefault = false;
    // 0-based position in the user's list of workspaces.
    qint64 sortOrder = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    // Raw name of the pane layout ("single", "dual", ..., "sixPanel"); any text is kept.
    QString paneModeRaw;
    // Raw name of the active panel ("left", ...); any text is kept.
    QString activePanelRaw;
    LayoutRatios layout;
    QList<PanelSnapshotRecord> panels;

    bool operator==(const WorkspaceSnapshot&) const = default;

    // The name shown in menus and lists: the localised "workspace.default.name" for the default
    // workspace whatever it is called; otherwise the name trimmed of white space and line breaks,
    // or the localised "workspace.new.default_name" when nothing is left.
    QString displayName() const;

    // Throws JsonDecodingError.
    static WorkspaceSnapshot decode(const JsonNode& node);
    // Throws JsonEncodingError for an invalid date.
    QJsonObject encode() const;
};
