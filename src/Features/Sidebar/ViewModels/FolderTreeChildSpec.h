#pragma once

#include <QUrl>

// One subfolder found by a folder-tree listing: its URL, its depth (the parent's + 1) and
// whether it has listed subfolders of its own.
struct FolderTreeChildSpec {
    QUrl url;
    int depth = 0;
    bool hasChildren = false;

    bool operator==(const FolderTreeChildSpec&) const = default;
};
