#include "Features/FileList/ViewModels/NameFolderSplit.h"

#include <algorithm>

NameFolderSplit splitNameAndFolder(const NameFolderWidths& widths)
{
    const int text = std::max(0, widths.available - widths.gap);
    const int floor =
        std::min({widths.folder, std::max(widths.folderTail, text * 3 / 10), text / 2});
    const int name = std::clamp(text - floor, 0, widths.name);
    return {name, std::clamp(text - name, 0, widths.folder)};
}
