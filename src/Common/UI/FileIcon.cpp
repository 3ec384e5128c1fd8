#include "Common/UI/FileIcon.h"

#include "Common/UI/FolderTagTint.h"

#include <QApplication>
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

QIcon withAliasBadge(const QIcon& base)
{
    QPixmap pixmap = base.pixmap(64, 64);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(0, pixmap.height() / pixmap.devicePixelRatio() - 24, 24, 24);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawRoundedRect(badge.adjusted(1, 1, -1, -1), 4, 4);
    QPainterPath arrow;
    arrow.moveTo(badge.left() + 7, badge.bottom() - 6);
    arrow.cubicTo(badge.left() + 7, badge.top() + 10, badge.left() + 10, badge.top() + 8,
                  badge.right() - 7, badge.top() + 8);
    arrow.moveTo(badge.right() - 11, badge.top() + 4);
    arrow.lineTo(badge.right() - 7, badge.top() + 8);
    arrow.lineTo(badge.right() - 11, badge.top() + 12);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(arrow);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

namespace FileIcon {

QIcon icon(const FileItem& item)
{
    if (item.isAlias && item.aliasTargetIsDirectory) {
        static QHash<QString, QIcon> aliasCache;
        const QString key = item.resolvedAliasTargetPath.value_or(QString());
        if (auto found = aliasCache.constFind(key); found != aliasCache.cend())
            return *found;
        const QIcon badged = withAliasBadge(
            iconForType(item.contentType.value_or(QString()), *item.aliasTargetIsDirectory));
        aliasCache.insert(key, badged);
        return badged;
    }
    if (item.isDirectory && !item.hasCustomIcon) {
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
