#pragma once

#include <QList>
#include <QUrl>

class QMimeData;

// Everything a drop decision rests on, read once from a drag without touching data that is made
// on demand: a drag of remote rows is recognised by its marker type alone, so reading a request
// never starts a download. Views build one in every drag event and hand it to `DropController`;
// what the files say whatever the target is kept for as long as the drag offers the same files
// and the mount table stays, so a move costs the folders the files come from, not the files.
// Pure value; main thread (it reads the remote drag session).
struct DropRequest {
    // Who receives the drop.
    enum class Target {
        localFolder, // a panel's file area, an icon grid, a column, a folder row, a path chip
        remoteFolder, // the table of a remote panel
        bookmarks, // the deck and the sidebar, which only remember what is dropped on them
    };

    Target target = Target::localFolder;
    // The local folder that receives the drop; empty for the remote table and the bookmarks,
    // which know their own place.
    QUrl destination;
    // Local files the drag carries, in the drag's order (never read from a remote drag).
    QList<QUrl> localFiles;
    // The drag carries the remote-row marker.
    bool remoteMarker = false;
    // A remote drag session of this process is waiting to be dropped.
    bool remoteSessionHeld = false;
    // The drag carries one of this app's private in-process types (tab, deck node, sidebar row).
    bool appPayload = false;
    // The drag carries text or an image that can be written to a new file.
    bool rawData = false;
    // The drag is a direct save: its source writes the item once told where.
    bool directSave = false;
    // The drag started in this process (the drop event has a source).
    bool fromThisProcess = false;
    Qt::DropActions sourceActions = Qt::CopyAction;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Whether some of the local files lie on the destination's file system, and whether some lie
    // on another (files already in the destination folder count for neither, unless they are
    // all there: then they count as on the destination's).
    bool anyOnDestinationVolume = true;
    bool anyOnOtherVolume = false;
    // For a local folder: the destination is one of the local files or lies inside one, and
    // whether some local file lies outside the destination folder.
    bool destinationInsideFiles = false;
    bool anyOutsideDestination = false;
    // The destination is one of this user's Trashes (its items folder, or a folder inside it).
    bool intoTrash = false;
    // Of the local files, those already in a Trash (read for a drop onto a Trash only).
    QList<QUrl> alreadyTrashed;

    // Reads `data` (may be null) for `target`. Only formats are asked for when the remote
    // marker is present.
    static DropRequest read(const QMimeData* data, Target target, const QUrl& destination,
                            Qt::DropActions sourceActions,
                            Qt::KeyboardModifiers modifiers, bool fromThisProcess);

    // Whether the formats of `data` name one of this app's private in-process types.
    static bool carriesAppPayload(const QMimeData* data);
};
