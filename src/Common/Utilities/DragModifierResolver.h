#pragma once

#include "Common/Utilities/FileDropAction.h"
#include "Infrastructure/FileSystem/MountEntry.h"

#include <QList>
#include <QUrl>

// The move-or-copy decision of a file drop onto a local folder, and the facts it rests on.
// Any thread; nothing here waits on a disk.
namespace DragModifierResolver {

// What a drop of files does, as Linux file managers choose it: Ctrl+Shift links, Ctrl or Alt
// copies, Shift moves; with no key a drop within one file system moves and one onto another
// file system copies. A move or link the source does not offer becomes a copy.
Qt::DropAction operation(Qt::KeyboardModifiers modifiers, Qt::DropActions sourceActions,
                         bool sameVolume);

// The same for files of which some may lie on the destination's file system and some on
// others: each item as `operation` decides for its own file system, so a plain drop moves the
// first and copies the others.
FileDropAction fileAction(Qt::KeyboardModifiers modifiers, Qt::DropActions sourceActions,
                          bool anyOnDestinationVolume, bool anyOnOtherVolume);

// What the cursor shows for `action`: Copy whenever any item is copied.
Qt::DropAction cursorAction(FileDropAction action);

// Whether both items lie on one file system: the mounts holding their paths name the same
// device. Read from the kernel's mount table (re-read at most once a second), so no disk is
// touched; counts as one file system when the table cannot be read.
bool isSameVolume(const QUrl& source, const QUrl& destination);
// The same, against `mounts`.
bool isSameVolume(const QUrl& source, const QUrl& destination, const QList<MountEntry>& mounts);

// The mount table `isSameVolume` reads (at most a second old; empty when it cannot be read).
QList<MountEntry> currentMounts();

} // namespace DragModifierResolver
