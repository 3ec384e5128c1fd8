#pragma once

#include "Domain/Models/TabRecord.h"

#include <QJsonObject>
#include <QList>
#include <QString>

class JsonNode;

// The saved tabs of one panel, in the panel's tab order.
struct PanelSnapshotRecord {
    // Raw name of the panel ("left", "right", "bottomLeft", ...); any text is kept.
    QString panelRaw;
    QList<TabRecord> tabs;

    bool operator==(const PanelSnapshotRecord&) const = default;

    // Throws JsonDecodingError.
    static PanelSnapshotRecord decode(const JsonNode& node);
    QJsonObject encode() const;
};
