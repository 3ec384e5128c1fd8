#pragma once

#include "Domain/Models/FileItem.h"
#include "Infrastructure/Platform/FolderChild.h"

#include <QList>
#include <QString>
#include <QUrl>

// Builds FileItems from the local file system. Blocking; any thread, any number at once (no
// shared state beyond the thread-safe MIME database).
//
// One item costs one statx of the item itself (a final symbolic link is not followed), one list
// of its extended attributes (and a read of each tag attribute it has), one read of the Finder
// info for coloured folders only, and for symbolic links the resolution of the target. File
// contents are read only to type a file whose name says nothing (see below) and, for a launcher
// (a file, or a link to one, named "*.desktop" and no larger than a launcher), to take its Name
// and Icon (`FileItem::launcher`): a stat of its icon file where that is a path.
//
// Platform choices:
// - The creation date is the birth time where the file system reports one, else absent.
// - Linux has no "added to folder" date; the status-change time stands in: moving or creating an
//   item into a folder sets it (permission, owner and attribute changes set it as well).
// - There are no alias files here. Symbolic links count as aliases (as they do for the
//   is-alias resource value elsewhere): listed as themselves (their own URL, name and size,
//   `isDirectory` false) with the target resolved without mounting anything.
// - The content type is a MIME type name from the file name ("inode/directory" for folders,
//   "inode/symlink" for links, other "inode/..." names for special files); a regular file whose
//   name matches no type (a dotfile, no extension) is typed by its first bytes instead.
class FileItemReader {
public:
    FileItemReader() = delete;

    // Whether a read opens a launcher for its Name and Icon. The main thread skips it: the item
    // then shows its file name until it is next listed.
    enum class Launchers { read, skip };

    // The item of a local file URL; never fails: what cannot be read stays absent or false.
    static FileItem read(const QUrl& url, bool isUbiquitous, Launchers launchers = Launchers::read);
    // The same for the child `child` of a local `folder`, named `fileName` (its text form, see
    // FileNameBytes). Every item read with one folder URL shares it, which is what keeps a big
    // listing small.
    static FileItem readChild(const QUrl& folder, const FolderChild& child,
                              const QString& fileName, bool isUbiquitous);

    // The (name, stored colour index) pairs of the tag attribute, symbolic links followed;
    // empty when the attribute is missing, unreadable or not an array of texts.
    static QList<FileItem::TagEntry> tagEntries(const QUrl& url);

    // Bit 0x04 of byte 8 of the Finder info, symbolic links followed; false when unreadable.
    static bool readHasCustomIcon(const QUrl& url);

    // Whether an item that was not listed is an application bundle (a folder named "*.app").
    static bool isApplicationBundle(const QUrl& url);

    // The MIME type name for an item of this name and `st_mode` file type, without reading it.
    static QString contentType(const QString& fileName, unsigned int mode);
};
