#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

class QMimeData;

// The rules of a row of the workspace manager: the inline rename and the reorder drag. A row's
// drag offers the workspace id as text under the app's private type; a drop takes it only from a
// drag that started in this process, so another program cannot reorder workspaces. Pure.
namespace WorkspaceRowRules {

// The name to store for a field holding `draft`: the trimmed text, or nothing when that is
// empty or equal to the stored name (no store call then).
std::optional<QString> renameTarget(const QString& draft, const QString& storedName);

// The private content type of a row drag.
extern const QString reorderMimeType;

// The drag's data: the id in upper-case canonical form (36 characters), also as plain text.
QMimeData* reorderMimeData(const QUuid& id);

// The dragged workspace's id, or nothing: not from this process, not our type, or no UUID text.
std::optional<QUuid> reorderID(const QMimeData* data, bool fromThisProcess);

} // namespace WorkspaceRowRules
