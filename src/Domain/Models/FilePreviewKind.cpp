#include "Domain/Models/FilePreviewKind.h"

#include "Domain/Models/FileItem.h"

#include <QMimeDatabase>

#include <algorithm>

std::optional<FilePreviewKind> previewKind(const FileItem& item)
{
    // A launcher that names itself shows its icon, as an application does, not its text.
    if (!item.url().isLocalFile() || item.isDirectory || item.launcher())
        return std::nullopt;
    // Reading a FIFO waits for a writer and reading a device talks to its driver: they show their
    // icon, never a preview.
    static const QStringList specialFiles{
        QStringLiteral("inode/fifo"), QStringLiteral("inode/socket"),
        QStringLiteral("inode/chardevice"), QStringLiteral("inode/blockdevice")};
    if (item.contentType && specialFiles.contains(*item.contentType))
        return std::nullopt;
    if (item.isUbiquitous
        && item.downloadingStatusRaw() == FileItem::downloadingStatusNotDownloaded())
        return FilePreviewKind::cloudThumbnail;
    if (!item.contentType)
        return FilePreviewKind::documentThumbnail;
    const QMimeType type = QMimeDatabase().mimeTypeForName(*item.contentType);
    if (!type.isValid())
        return FilePreviewKind::documentThumbnail;
    const auto conforms = [&type](const char* name) {
        return type.inherits(QString::fromLatin1(name));
    };
    const auto inGroup = [&type](const char* group) {
        if (type.name().startsWith(QLatin1String(group)))
            return true;
        const QStringList parents = type.allAncestors();
        return std::any_of(parents.begin(), parents.end(), [group](const QString& parent) {
            return parent.startsWith(QLatin1String(group));
        });
    };
    if (inGroup("image/"))
        return FilePreviewKind::image;
    if (conforms("application/pdf"))
        return FilePreviewKind::pdf;
    if (inGroup("video/"))
        return FilePreviewKind::video;
    if (inGroup("audio/"))
        return FilePreviewKind::audio;
    if (conforms("text/plain"))
        return FilePreviewKind::text;
    return FilePreviewKind::documentThumbnail;
}
