#pragma once

// How a search result's name cell shares its width between the item's name and the folder drawn
// dimmed after it. Both show whole when they fit. Otherwise the folder keeps at least the end of
// its path that names its last folder, or 30 % of the text width if that is more (never more
// than half, nor more than its text needs), so that results of one name in several folders stay
// apart however narrow the column is; the name takes the rest. Pure; any thread.
struct NameFolderSplit {
    int name = 0;
    int folder = 0;

    bool operator==(const NameFolderSplit&) const = default;
};

struct NameFolderWidths {
    int available = 0; // the cell's text width
    int name = 0;
    int gap = 0; // between the name and the folder
    int folder = 0;
    int folderTail = 0; // the folder elided to its last folder ("…/2025")
};

NameFolderSplit splitNameAndFolder(const NameFolderWidths& widths);
