#pragma once

#include "Domain/Models/FileListColumn.h"
#include "Domain/Models/PanelID.h"

#include <QHash>

class UserDefaults;

// Width in points of each resized list-view column of a panel.
using ColumnWidths = QHash<FileListColumn, double>;

// The widths of a panel's list-view columns, kept in the user defaults under "columnWidth." + the
// panel's raw name as a map from column raw name to width. The name column fills the remaining
// space and has no stored width. Main thread.
namespace ColumnWidthStorage {

// The stored widths without unknown names and the name column; empty when nothing is stored or
// any stored value is not a number. Never fails.
ColumnWidths load(PanelID panel, const UserDefaults& defaults);
// Writes every width but the name column's, replacing what was stored.
void save(const ColumnWidths& widths, PanelID panel, UserDefaults& defaults);

} // namespace ColumnWidthStorage
