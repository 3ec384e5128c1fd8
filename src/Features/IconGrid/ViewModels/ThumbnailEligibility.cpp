/*
 * Answers from the item's fields alone whether it gets a thumbnail, whether that is an image, and
 * which key a loaded one belongs to.
 */
#include "Features/IconGrid/ViewModels/ThumbnailEligibility.h"

namespace ThumbnailEligibility {

bool usesThumbnail(const FileItem& item)
{
    // A launcher that names itself is an application here: its own icon, never its text.
    if (item.isAlias || item.launcher())
        return false;
    // A known type decides; the directory flag alone counts only without one.
    if (item.contentType) {
        return *item.contentType != QStringLiteral("inode/directory")
               && !FileItem::isApplicationBundle(item.contentType, item.isDirectory,
                                                 item.url().toLocalFile());
    }
    return !item.isDirectory;
}

bool isImage(const FileItem& item)
{
    return item.contentType && item.contentType->startsWith(QStringLiteral("image/"));
}

QString taskID(const FileItem& item)
{
    const double seconds =
        item.modificationDate ? item.modificationDate->toMSecsSinceEpoch() / 1000.0 : 0.0;
    // 17 significant digits keep the milliseconds; the default 6 would merge changes made many
    // minutes apart.
    return item.url().path(QUrl::FullyDecoded) + u'|' + QString::number(seconds, 'g', 17);
}

} // namespace ThumbnailEligibility
