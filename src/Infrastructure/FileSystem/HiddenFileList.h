#pragma once

#include <QString>
#include <QStringList>

// The ".hidden" file of a folder: one child name per line, hidden by file managers on this
// system beside the dot files.
//
// Blocking; any thread. Rewriting the list replaces the file atomically (a new file moved into
// place), so a failed write leaves the old list intact.
class HiddenFileList {
public:
    HiddenFileList() = delete;

    // The names listed in `folderPath`'s ".hidden"; empty when there is none or it is unreadable.
    static QStringList names(const QString& folderPath);

    // Whether the item at `itemPath` is hidden: its name starts with a dot or its folder lists it.
    static bool isHidden(const QString& itemPath);

    // Adds the item's name to its folder's list or removes it (every occurrence); the other
    // lines stay byte for byte. Removing the last name removes the file. Throws
    // FileAttributesError; `hiddenListUnreadable`, changing nothing, when a list exists but
    // cannot be read.
    static void setListed(const QString& itemPath, bool listed);
};
