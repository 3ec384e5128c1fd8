#pragma once

#include "Domain/Models/FileListColumn.h"
#include "Domain/Models/PanelID.h"

#include <QList>

class UserDefaults;

// The order of a panel's list-view columns, kept in the user defaults under "columnOrder." + the
// panel's raw name as a list of column raw names. Main thread.
namespace ColumnOrderStorage {

// The stored order with unknown or repeated names dropped and the columns missing from it appended
// in declaration order; all eight columns when nothing (or anything but a list of texts) is
// stored. A stored copy of the earlier default order (name, modified, created, lastUsed,
// dateAdded, size, kind, tags) is replaced by the current default, which is written back.
QList<FileListColumn> load(PanelID panel, UserDefaults& defaults);
void save(const QList<FileListColumn>& order, PanelID panel, UserDefaults& defaults);

} // namespace ColumnOrderStorage
