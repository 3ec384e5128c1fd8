#include "Features/FileList/ViewModels/FolderDropTarget.h"

namespace FolderDropTarget {

std::optional<QUrl> dropFolder(const FileItem& item)
{
    const bool aliasToFolder = item.isAlias && item.aliasTargetIsDirectory().value_or(false);
    if (!item.isDirectory && !aliasToFolder)
        return std::nullopt;
    if (!item.isDirectory && aliasToFolder && item.resolvedAliasTargetPath()) {
        QString path = *item.resolvedAliasTargetPath();
        if (!path.endsWith(u'/'))
            path += u'/';
        return QUrl::fromLocalFile(path);
    }
    return item.url();
}

} // namespace FolderDropTarget
