#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The user's Trash in the freedesktop.org Trash layout, shared with the
// desktop's other file managers: the home Trash "$XDG_DATA_HOME/Trash" for items on its volume,
// a Trash at the top of each other volume; each with "files/" (the items) and "info/"
// ("<name>.trashinfo": original path and deletion time). Items are never copied across volumes.
//
// Blocking; any thread, any number of calls at once: names are claimed by creating the info file
// exclusively, and items are moved without ever replacing anything. A trashed folder is entered in
// the Trash's "directorysizes" (TrashDirectorySizes), which leaving the Trash removes again.
class FreedesktopTrash {
public:
    // The home Trash under the XDG data folder of this process.
    FreedesktopTrash();
    explicit FreedesktopTrash(QString homeTrashPath);

    const QString& homeTrashPath() const { return m_homeTrashPath; }

    // Moves the item at `path` (a symbolic link itself, not its target) into the Trash of its
    // volume and returns its path there. The info file is written first, so an item in the Trash
    // always has one; on failure nothing is left behind. Throws FileSystemError: the system's
    // error, or `trashUnavailable` when no Trash can be used for the item's volume.
    QString trash(const QString& path) const;

    // Moves a trashed item back to `originalPath`, never replacing an item there, then removes
    // its records. Throws FileSystemError when the move fails (the item stays in the Trash).
    void restore(const QString& trashedPath, const QString& originalPath) const;

    // Removes what the Trash records of an item that left it (its info file, its folder's entry in
    // "directorysizes"); nothing for a path outside a real Trash's "files".
    void removeRecords(const QString& trashedPath) const;

    // Whether `folder` is one of this user's real Trash folders: the home Trash, or
    // "$top/.Trash-$uid" or "$top/.Trash/$uid" at the top folder of a mount. A folder that only
    // looks like one ("files" beside "info") is not.
    bool isTrashFolder(const QString& folder) const;

    // The info file that belongs to an item in the "files" folder of a real Trash folder; none
    // for other paths.
    std::optional<QString> infoFileFor(const QString& trashedPath) const;

    // This user's Trash on the volume whose top folder is `top` ("" for the root), made when
    // missing: "$top/.Trash/$uid" when the administrator provides "$top/.Trash" (a real folder
    // with the sticky bit), else "$top/.Trash-$uid". Only a real folder of this user that no one
    // else may open qualifies, never a link; empty when neither does.
    static QString volumeTrashFolder(const QString& top);

    // The info file's contents: `storedPath` is the item's former path (absolute in the home
    // Trash, relative to the volume's top folder in a volume's Trash), percent-encoded.
    static QByteArray infoContents(const QString& storedPath, const QDateTime& deletedAt);

private:
    QString m_homeTrashPath;
};
