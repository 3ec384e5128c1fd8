#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

class QMimeData;

// What a dragged tab chip carries: the tab's id and the raw name of the panel it left. Its form is
// a compact JSON object {"tabID": "<UUID>", "panelRaw": "<panel>"}, members in that order. It is
// offered only under the app's private type, and a drop takes it only from a drag that started in
// this process, so another program cannot reorder tabs. Pure; any thread.
struct TabDragPayload {
    QUuid tabID;
    QString panelRaw;

    bool operator==(const TabDragPayload&) const = default;

    // The private content type of tab drags.
    static const QString mimeType;

    QByteArray encode() const;
    // Nothing unless `json` is an object with both members as texts and "tabID" a UUID.
    static std::optional<TabDragPayload> decode(const QByteArray& json);

    // Mime data offering the payload under `mimeType`; the caller (the drag) owns it.
    QMimeData* toMimeData() const;
    // The payload of a drop, or nothing when the drop did not start in this process
    // (`fromThisProcess`: the drop event has a source) or carries no payload of ours.
    static std::optional<TabDragPayload> fromDrop(const QMimeData* data, bool fromThisProcess);
};
