#pragma once

#include "Domain/Models/WorkspacesFile.h"

#include <QString>

#include <optional>

// Reading and writing the workspace file "workspaces.json".
namespace WorkspaceFile {

// "workspaces.json" in the app's data folder, which is created when missing.
QString defaultFilePath();

// The decoded file, or nothing when there is no file. A file that exists but cannot be read or
// decoded is moved aside ("workspaces.json.corrupt-" + time), logged and told the user with the
// notice of `damagedNoticeKey` (DamagedStateNotices) before anything can overwrite it, and also
// reads as nothing.
std::optional<WorkspacesFile>
read(const QString& filePath,
     const QString& damagedNoticeKey = QStringLiteral("state.damaged.workspaces %@"));

// Writes `file` atomically: readers see the old or the new content, never a mix. Throws AppError
// (JsonEncodingError or a write failure) and leaves the old file in place.
void write(const WorkspacesFile& file, const QString& filePath);

} // namespace WorkspaceFile
