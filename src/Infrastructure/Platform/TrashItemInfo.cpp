#include "Infrastructure/Platform/TrashItemInfo.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/DescriptorContents.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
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
    // Only a real Trash, by the test trashing uses: a folder that merely looks like one (say,
    // unpacked from someone's archive) is an ordinary folder.
    if (!FreedesktopTrash(homeTrash).isTrashFolder(trash))
        return std::nullopt;
    const QFileInfo trashInfo(trash);
    // The home Trash's relative paths start at the data folder that holds it.
    if (trash == QDir::cleanPath(homeTrash))
        return TrashRoot{trash, trashInfo.absolutePath()};
    if (trashInfo.fileName() == QStringLiteral(".Trash-") + QString::number(::getuid()))
        return TrashRoot{trash, trashInfo.absolutePath()};
    return TrashRoot{trash, QFileInfo(trashInfo.absolutePath()).absolutePath()};
}

// A record is a few lines; more than this is no record of ours.
constexpr qsizetype maximumRecordSize = 64 * 1024;

std::optional<QByteArray> recordContents(const QString& path)
{
    const int descriptor =
        ::open(FileNameBytes::fromText(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<QByteArray> contents = descriptorContents(descriptor, maximumRecordSize);
    ::close(descriptor);
    return contents;
}

bool isBelow(const QString& path, const QString& top)
{
    return top == QLatin1String("/") || path == top || path.startsWith(top + u'/');
}

} // namespace

namespace TrashItemInfo {

std::optional<QString> resolvedPath(const QByteArray& stored, const QString& top,
                                    bool absoluteAnywhere)
{
    const QString path = FileNameBytes::toText(QByteArray::fromPercentEncoding(stored));
    if (path.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    if (path.startsWith(u'/')) {
        const QString cleaned = QDir::cleanPath(path);
        if (!absoluteAnywhere && !isBelow(cleaned, top))
            return std::nullopt;
        return cleaned;
    }
    if (path.split(u'/').contains(QStringLiteral("..")))
        return std::nullopt;
    const QString joined = QDir::cleanPath(top + u'/' + path);
    return isBelow(joined, top) ? std::optional(joined) : std::nullopt;
}

bool isTrashItemsFolder(const QString& folder, const QString& homeTrash)
{
    return rootOf(folder, homeTrash).has_value();
}

bool isInsideTrashItems(const QString& folder, const QString& homeTrash)
{
    const QString home = QDir::cleanPath(homeTrash + QStringLiteral("/files"));
    const QString cleaned = QDir::cleanPath(folder);
    if (cleaned == home || cleaned.startsWith(home + u'/'))
        return true;
    // Another volume's Trash is checked on the disk only where the names match.
    const QString uid = QString::number(::getuid());
    const QStringList parts = cleaned.split(u'/');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts[i] != QLatin1String("files"))
            continue;
        const bool named = parts[i - 1] == QStringLiteral(".Trash-") + uid
                           || (i >= 2 && parts[i - 1] == uid && parts[i - 2] == u".Trash");
        if (named && isTrashItemsFolder(parts.mid(0, i + 1).join(u'/'), homeTrash))
            return true;
    }
    return false;
}

bool isTrashStorage(const QString& folder, const QString& homeTrash)
{
    const QString cleaned = QDir::cleanPath(folder);
    const FreedesktopTrash trash(homeTrash);
    for (QString candidate = cleaned; candidate.size() > 1;
         candidate = QFileInfo(candidate).absolutePath()) {
        if (!trash.isTrashFolder(candidate))
            continue;
        const QString items = candidate + QStringLiteral("/files");
        return cleaned != items && !cleaned.startsWith(items + u'/');
    }
    return false;
}

Record record(const QString& trashedPath, const QString& homeTrash)
{
    const QFileInfo item(QDir::cleanPath(trashedPath));
    const std::optional<TrashRoot> root = rootOf(item.absolutePath(), homeTrash);
    if (!root)
        return {};
    const std::optional<QByteArray> contents = recordContents(
        root->trash + QStringLiteral("/info/") + item.fileName() + QStringLiteral(".trashinfo"));
    if (!contents)
        return {};
    Record found;
    bool inGroup = false;
    bool sawPath = false;
    for (const QByteArray& untrimmed : contents->split('\n')) {
        const QByteArray line = untrimmed.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Trash Info]";
            continue;
        }
        if (!inGroup)
            continue;
        if (line.startsWith("Path=") && !sawPath) {
            sawPath = true;
            found.originalPath =
                resolvedPath(line.mid(5), root->top, root->trash == QDir::cleanPath(homeTrash));
        } else if (line.startsWith("DeletionDate=") && !found.deletionDate) {
            // Local time without a zone, as the Trash's other users write it.
            const QDateTime date =
                QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate);
            if (date.isValid())
                found.deletionDate = date;
        }
    }
    return found;
}

std::optional<QString> originalPath(const QString& trashedPath, const QString& homeTrash)
{
    return record(trashedPath, homeTrash).originalPath;
}

} // namespace TrashItemInfo
