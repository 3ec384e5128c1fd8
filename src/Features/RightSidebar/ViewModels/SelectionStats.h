#pragma once

#include <QtGlobal>

// Counts and total size of a multiple selection. Plain value, any thread.
struct SelectionStats {
    int itemCount = 0;
    // Items that are not folders.
    int fileCount = 0;
    int folderCount = 0;
    // The non-folder items' sizes, plus the folders' once measured.
    qint64 totalBytes = 0;
    // Folder sizes are still being measured; `totalBytes` holds the other items alone.
    bool isComputingFolders = false;
    // Selected folders that could not be read: they are not in `totalBytes`.
    int unreadableFolderCount = 0;

    friend bool operator==(const SelectionStats&, const SelectionStats&) = default;
};
