#include "Infrastructure/Platform/TrashItemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// The Trash folder (holding "files" and "info") and the top folder its relative paths start
// from, for an item folder of this user's; none for any other folder.
struct TrashRoot {
    QString trash;
    QString top;
};

std::optional<TrashRoot> rootOf(const QString& folder, const QString& homeTrash)
{
    const QString cleaned = QDir::cleanPath(folder);
    const QFileInfo items(cleaned);
    if (items.fileName() != QLatin1String("files"))
        return std::nullopt;
    const QString trash = items.absolutePath();
    if (trash == QDir::cleanPath(homeTrash))
        return TrashRoot{trash, QString()};
    const QString uid = QString::number(::getuid());
    const QFileInfo trashInfo(trash);
    if (trashInfo.fileName() == QStringLiteral(".Trash-") + uid)
        return TrashRoot{trash, trashInfo.absolutePath()};
    const QFileInfo shared(trashInfo.absolutePath());
    if (trashInfo.fileName() == uid && shared.fileName() == QLatin1String(".Trash"))
        return TrashRoot{trash, shared.absolutePath()};
    return std::nullopt;
}

} // namespace

namespace TrashItemInfo {

bool isTrashItemsFolder(const QString& folder, const QString& homeTrash)
{
    return rootOf(folder, homeTrash).has_value();
}

std::optional<QString> originalPath(const QString& trashedPath, const QString& homeTrash)
{
    const QFileInfo item(QDir::cleanPath(trashedPath));
    const std::optional<TrashRoot> root = rootOf(item.absolutePath(), homeTrash);
    if (!root)
        return std::nullopt;
    QFile info(root->trash + QStringLiteral("/info/") + item.fileName()
               + QStringLiteral(".trashinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool inGroup = false;
    while (!info.atEnd()) {
        const QByteArray line = info.readLine(64 * 1024).trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Trash Info]";
            continue;
        }
        if (!inGroup || !line.startsWith("Path="))
            continue;
        QString path = QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(5)));
        if (path.isEmpty() || path.contains(QChar(0)))
            return std::nullopt;
        if (!path.startsWith(u'/'))
            path = root->top + u'/' + path;
        path = QDir::cleanPath(path);
        return path.startsWith(u'/') ? std::optional(path) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace TrashItemInfo
