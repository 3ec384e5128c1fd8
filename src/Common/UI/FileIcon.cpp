#include "Common/UI/FileIcon.h"

#include "Common/UI/FolderTagTint.h"
#include "Infrastructure/FileSystem/FileNameContentTypes.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <algorithm>

namespace {

QIcon iconForType(const QString& contentType, bool isDirectory)
{
    static QHash<QString, QIcon> cache;
    const QString key = isDirectory ? QStringLiteral("inode/directory") : contentType;
    if (auto found = cache.constFind(key); found != cache.cend())
        return *found;
    QIcon icon;
    if (isDirectory) {
        icon = QIcon::fromTheme(QStringLiteral("folder"));
        if (icon.isNull())
            icon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    } else {
        static const QMimeDatabase database;
        const QMimeType type = database.mimeTypeForName(key);
        if (type.isValid()) {
            icon = QIcon::fromTheme(type.iconName());
            if (icon.isNull())
                icon = QIcon::fromTheme(type.genericIconName());
        }
        if (icon.isNull())
            icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    }
    cache.insert(key, icon);
    return icon;
}

// The base icon drawn into a 512-point square with a white disc in its bottom-left corner (46 %
// of the side, 18 % black outline) holding a bold black arrow pointing up and forward.
QIcon withAliasBadge(const QIcon& base)
{
    constexpr double side = 512;
    constexpr double disc = side * 0.46;
    QPixmap pixmap{int(side), int(side)};
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    base.paint(&painter, QRect(0, 0, int(side), int(side)));
    const QRectF discRect(8, side - 8 - disc, disc, disc);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, int(0.18 * 255)), disc * 0.04));
    painter.drawEllipse(discRect);
    // The arrow fills 56 % of the disc, centred on it.
    const double arrow = disc * 0.56;
    const QRectF box(discRect.center().x() - arrow / 2, discRect.center().y() - arrow / 2, arrow,
                     arrow);
    QPainterPath path;
    path.moveTo(box.left() + arrow * 0.15, box.bottom() - arrow * 0.15);
    path.lineTo(box.right() - arrow * 0.15, box.top() + arrow * 0.15);
    path.moveTo(box.left() + arrow * 0.4, box.top() + arrow * 0.15);
    path.lineTo(box.right() - arrow * 0.15, box.top() + arrow * 0.15);
    path.lineTo(box.right() - arrow * 0.15, box.bottom() - arrow * 0.4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, arrow * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.end();
    return QIcon(pixmap);
}

QIcon aliasIcon(bool targetIsDirectory, const std::optional<QString>& targetPath)
{
    static QHash<QString, QIcon> cache;
    const QString key = FileIcon::aliasCacheKey(targetIsDirectory, targetPath);
    if (auto found = cache.constFind(key); found != cache.cend())
        return *found;
    QIcon base;
    if (targetIsDirectory) {
        base = iconForType({}, true);
    } else if (targetPath) {
        // By the name alone, as the cache key says: the database would read the content by the
        // path's text, which misses a name that is not UTF-8.
        const QString name = targetPath->mid(targetPath->lastIndexOf(u'/') + 1);
        base = iconForType(FileNameContentTypes::forFileName(name), false);
    } else {
        base = iconForType(QStringLiteral("application/octet-stream"), false);
    }
    const QIcon badged = withAliasBadge(base);
    cache.insert(key, badged);
    return badged;
}

// A launcher's own icon: a picture file, or a name of the icon theme. Kept per icon, so a folder
// of launchers asks the theme once for each; an icon the theme lacks is null then, and found
// once the theme has it.
QIcon launcherIcon(const QString& icon)
{
    static QHash<QString, QIcon> cache;
    auto found = cache.constFind(icon);
    if (found == cache.cend())
        found = cache.insert(icon, icon.startsWith(u'/') ? QIcon(icon) : QIcon::fromTheme(icon));
    return *found;
}

// The icon of a link to a launcher: the launcher's icon with the arrow badge, drawn once per icon.
QIcon launcherAliasIcon(const QString& icon, const QIcon& base)
{
    static QHash<QString, QIcon> cache;
    auto found = cache.constFind(icon);
    if (found == cache.cend())
        found = cache.insert(icon, withAliasBadge(base));
    return *found;
}

} // namespace

namespace FileIcon {

QString aliasCacheKey(bool targetIsDirectory, const std::optional<QString>& targetPath)
{
    if (targetIsDirectory)
        return QStringLiteral("alias|folder");
    if (!targetPath)
        return QStringLiteral("alias|file");
    return QStringLiteral("alias|file|") + QFileInfo(*targetPath).suffix().toLower();
}

QIcon icon(const FileItem& item)
{
    if (const std::optional<LauncherAppearance>& launcher = item.launcher();
        launcher && !launcher->icon.isEmpty()) {
        const QIcon own = launcherIcon(launcher->icon);
        if (!own.isNull())
            return item.isAlias ? launcherAliasIcon(launcher->icon, own) : own;
    }
    // An alias whose target kind is unknown is drawn as the file it is.
    if (item.isAlias && item.aliasTargetIsDirectory())
        return aliasIcon(*item.aliasTargetIsDirectory(), item.resolvedAliasTargetPath());
    if (item.isDirectory && !item.hasCustomIcon()) {
        const QList<int> colours = item.coloredTagIndices();
        if (!colours.isEmpty()) {
            static QHash<int, QIcon> tinted;
            const int index = colours.last();
            if (auto found = tinted.constFind(index); found != tinted.cend())
                return *found;
            const QImage image = FolderTagTint::tintedFolderIcon(index);
            if (!image.isNull()) {
                const QIcon icon(QPixmap::fromImage(image));
                tinted.insert(index, icon);
                return icon;
            }
        }
    }
    return iconForType(item.contentType.value_or(QString()), item.isDirectory);
}

} // namespace FileIcon
