#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A folder's entries by their names as the file system stores them: bytes, which need not be
// valid text. The copy, move and delete engines work with these so that every entry is reached
// exactly, whatever its name. Any thread; each call is one directory read.
namespace DirectoryEntries {

// The names inside the folder at `folderPath` ("." and ".." left out). Throws PosixError.
QList<QByteArray> names(const QByteArray& folderPath);

// `child` inside `folder`, both as bytes.
QByteArray join(const QByteArray& folder, const QByteArray& child);

// Whether the name survives the round trip through text: the interface can name the item.
bool isNamable(const QByteArray& name);

// Whether the missing item at `path` is really an item whose name is not valid text: its folder
// holds an entry that reads as the same text but cannot be reached through it.
bool isUnnamableItem(const QString& path);

} // namespace DirectoryEntries
