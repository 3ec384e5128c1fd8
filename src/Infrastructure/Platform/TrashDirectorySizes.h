#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The "directorysizes" file of a freedesktop Trash: one line per trashed folder, "<size>
// <mtime> <name>", the size being the disk space of the folder and everything in it (as
// `du -B1` counts it), the mtime the seconds since the epoch of its ".trashinfo" record, the name
// its name in "files/", percent-encoded. Other desktops read it to total the Trash without
// measuring each folder again. Blocking; any thread: the changes of this process are serialised,
// and each one replaces the file atomically (a temporary renamed over it).
namespace TrashDirectorySizes {

struct Entry {
    qint64 size = 0;
    qint64 modified = 0;
    // As in "files/" (bytes).
    QByteArray name;

    bool operator==(const Entry&) const = default;
};

// The entries of a file's contents; lines that are not entries are left out.
QList<Entry> parse(const QByteArray& contents);
QByteArray format(const QList<Entry>& entries);

// Records the folder just trashed as `trashedPath` (".../files/<name>" of `trash`), whose record
// is `infoPath`; replaces an entry of the same name. Nothing is written when the folder or its
// record cannot be read.
void add(const QString& trash, const QString& trashedPath, const QString& infoPath);

// Removes the entry of the item named `name` in "files/" of `trash`, when there is one.
void remove(const QString& trash, const QString& name);

// The disk space of the item at `path` and everything below it, links not followed.
qint64 diskUsage(const QByteArray& path);

} // namespace TrashDirectorySizes
