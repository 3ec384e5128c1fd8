#pragma once

#include "Domain/Models/FileAttributeToggle.h"
#include "Domain/Models/FileAttributes.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QFuture>
#include <QUrl>

// Reads the attributes snapshot of one item for the properties window and the information tab,
// and writes the single edits they offer.
//
// Everything concerns the item itself: a symbolic link is read as a link and never followed to
// change its target (tags and the Finder comment, which live in the target's extended
// attributes, are the exception on the read side). On this system:
// - hidden means a name starting with a dot or a line in the folder's ".hidden" file;
// - the hidden-extension flag is bit 0x10 of byte 9 of the Finder info attribute;
// - locked is the immutable inode flag (FS_IMMUTABLE_FL; setting it needs the
//   CAP_LINUX_IMMUTABLE capability, which ordinary users lack);
// - there is no added date (nothing records it; the status-change time moves with every edit),
//   the creation date is the birth time where the file system keeps one, and the content
//   creation date is unknown;
// - a link's stored target, an image's pixel size, an audio file's tags and a folder's entry
//   count are read from headers only, and only regular files are opened;
// - `access` says which edits the kernel would refuse this user (see FileEditAccess);
// - the comment is "user.xdg.comment" (read first) and the Finder comment attribute, both
//   written; tags are the coloured tag list and "user.xdg.tags" (comma-separated), both read and
//   both written.
// Permission, lock, comment and tag edits refuse a symbolic link; permissions are changed on the
// one object opened without following links, never on whatever the path names later.
//
// One process-wide instance; requests run one at a time on its own worker
// ("co.quenby.Tessaplume.fileAttributes"). Every call returns a future at once.
class FileAttributesService {
public:
    static FileAttributesService& shared();

    FileAttributesService();

    // The snapshot of `url`. Never fails: what cannot be read stays absent, false or empty;
    // owner and group of an unreadable item are an em dash.
    QFuture<FileAttributes> load(const QUrl& url);

    // Applies one edit. The future carries FileAttributesError or ExtendedAttributeError.
    QFuture<void> write(const FileAttributeToggle& toggle, const QUrl& url);

private:
    static FileAttributes read(const QUrl& url);
    static void apply(const FileAttributeToggle& toggle, const QString& path);

    SerialQueue m_queue;
};
