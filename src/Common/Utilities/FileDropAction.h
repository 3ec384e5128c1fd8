#pragma once

// What a drop of local files onto a local folder does with them.
enum class FileDropAction {
    copy,
    move,
    link,
    // The items on the destination's file system move, the others are copied: a plain drop of
    // items from several file systems.
    moveWithinFileSystem,
    // Into the Trash, as Move to Trash does: the Trash or a folder inside it took the drop.
    moveToTrash,
};
