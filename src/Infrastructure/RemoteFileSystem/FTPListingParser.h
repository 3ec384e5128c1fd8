#pragma once

#include "Domain/Models/RemoteFileEntry.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Turns the text of an FTP listing's data connection into remote entries. Pure functions over
// text: no connection, no state, any thread. A line no rule can read gives no entry, never an
// error; no entry carries a modification date, and "." and ".." never appear.
namespace FTPListingParser {

// Every line of a "LIST" reply (Unix long form or Windows/DOS form, line by line, any line
// terminator), folders first and then by name in the standard order. O(n log n).
QList<RemoteFileEntry> parseList(QStringView text, const QString& parentPath);

// The Unix form, or the DOS form when the Unix form gives none.
std::optional<RemoteFileEntry> parseListLine(QStringView line, const QString& parentPath);

// "drwxr-xr-x 2 owner group 4096 Jan 1 12:00 name": type d, - or l; the name keeps inner spaces
// and a link's " -> target" is cut off.
std::optional<RemoteFileEntry> parseUnixListLine(QStringView line, const QString& parentPath);

// "01-31-24  10:15AM  <DIR>  name" or "01-31-24  10:15AM  1234 name".
std::optional<RemoteFileEntry> parseDosListLine(QStringView line, const QString& parentPath);

// One line of an "NLST" reply: its last path component as a file without size.
std::optional<RemoteFileEntry> parseNameLine(QStringView line, const QString& parentPath);

// Every line of an "NLST" reply through parseNameLine, in the server's order.
QList<RemoteFileEntry> parseNameList(QStringView text, const QString& parentPath);

// The parent path and the name with exactly one "/" between them.
QString joinPath(const QString& parentPath, const QString& name);

} // namespace FTPListingParser
