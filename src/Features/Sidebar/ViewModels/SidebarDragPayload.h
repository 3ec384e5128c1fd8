#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

class QMimeData;

// What a dragged sidebar row or section header carries. A row carries {"id": "<UUID>"} (the
// favourite's or workspace's id, or a Locations row's drag UUID), a header {"raw": "<section>"}.
// Each is offered only under the app's own type, and a drop takes it only from a drag that
// started in this process, so another program cannot reorder the sidebar. Pure; any thread.
namespace SidebarDragPayload {

// The content types of dragged rows and of dragged section headers.
extern const QString rowMimeType;
extern const QString sectionMimeType;

QByteArray encodeRow(const QUuid& id);
// Nothing unless `json` is an object whose "id" is a UUID text.
std::optional<QUuid> decodeRow(const QByteArray& json);

QByteArray encodeSection(const QString& raw);
// Nothing unless `json` is an object whose "raw" is a text.
std::optional<QString> decodeSection(const QByteArray& json);

// Mime data offering one payload; the caller (the drag) owns it.
QMimeData* rowMimeData(const QUuid& id);
QMimeData* sectionMimeData(const QString& raw);

} // namespace SidebarDragPayload
