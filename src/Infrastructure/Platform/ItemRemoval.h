#pragma once

#include <QByteArray>

// Removing items for good by their names as bytes, so that every entry is reached whatever its
// name. Blocking; any thread.
namespace ItemRemoval {

// Removes the item at `path` with everything inside; a symbolic link goes as itself, never
// followed. Nothing when it is gone already. Throws PosixError at the first entry that cannot be
// removed.
void removeTree(const QByteArray& path);

} // namespace ItemRemoval
