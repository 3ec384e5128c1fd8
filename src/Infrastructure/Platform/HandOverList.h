#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A list file the file-manager helper leaves in the app's private folder when a selection is too
// long for a command line: "handover-" and letters or digits, holding the whole "tessaplume:" URL.
// Only a bare name is accepted and only a regular file of this user in that folder is read, so a
// URL from anywhere else cannot make the app read another file. Any thread; reads the disk.
namespace HandOverList {

// Largest list read, in bytes.
inline constexpr qint64 maxBytes = 64 * 1024 * 1024;

// Whether `name` has the form of a list file's name.
bool isListName(const QString& name);

// Reads the list `name` in `folder` (AppFolders::privateTemporary() by default) and removes it;
// nothing when the name, the file or its owner is not as the helper makes them.
std::optional<QByteArray> take(const QString& name, const QString& folder = {});

} // namespace HandOverList
