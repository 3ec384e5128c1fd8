#pragma once

#include <QStringList>

// Empties one Trash for good: every item of its item folder ("files") and the info file that
// records it, and every info file whose item is already gone. Symbolic links are removed
// themselves, never followed. Blocking; any thread.
namespace TrashEmptier {

// The names of the items that could not be removed (their info files stay with them).
QStringList empty(const QString& itemsFolder);

} // namespace TrashEmptier
