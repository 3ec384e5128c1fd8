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

} // namespace DirectoryEntries
