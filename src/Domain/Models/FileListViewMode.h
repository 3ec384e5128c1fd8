#pragma once

#include "Domain/Support/RawName.h"

#include <QList>
#include <QString>

#include <optional>

// How a tab presents its folder. `gallery` has no presentation of its own and is shown as the list.
enum class FileListViewMode { icon, list, column, gallery };

QString rawName(FileListViewMode mode);
// The mode whose raw name equals `raw` exactly; none for any other text.
template <>
std::optional<FileListViewMode> fromRaw<FileListViewMode>(QStringView raw);
// What every reader of a stored mode uses: an unknown or empty name reads as `list`.
FileListViewMode fileListViewModeFromRawOrList(QStringView raw);

namespace FileListViewModes {
// icon, list, column, gallery.
const QList<FileListViewMode>& allCases();
} // namespace FileListViewModes

size_t qHash(FileListViewMode mode, size_t seed = 0) noexcept;
