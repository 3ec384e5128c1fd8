#include "Infrastructure/FileSystem/FileItemReader.h"

#include "Infrastructure/FileSystem/FileNameContentTypes.h"

#include "Infrastructure/Platform/ExtendedAttributeError.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/PropertyList.h"
#include "Infrastructure/Tags/TagService.h"
#include "Infrastructure/Tags/XdgTagsAttribute.h"

#include <QDateTime>
#include <QFile>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::optional<QDateTime> toDate(const struct statx& info, unsigned int field,
                                const struct statx_timestamp& stamp)
{
    if ((info.stx_mask & field) == 0)
        return std::nullopt;
    const qint64 msecs = qint64(stamp.tv_sec) * 1000 + qint64(stamp.tv_nsec) / 1000000;
    // Qt::UTC, not QTimeZone::utc(): on Qt 6.4 only the former fits the date's own bytes, the
    // latter costs a heap block per date, four per item of a listing.
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

bool statItem(const QString& path, struct statx& info, bool followLinks)
{
    const QByteArray file = QFile::encodeName(path);
    const int flags = AT_NO_AUTOMOUNT | (followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
    return ::statx(AT_FDCWD, file.constData(), flags, STATX_BASIC_STATS | STATX_BTIME, &info) == 0
           && (info.stx_mask & STATX_TYPE) != 0;
}

// The last path component as the item is named in its folder; "/" for the root.
QString lastComponent(const QString& path)
{
    QStringView trimmed(path);
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    const QStringView last = trimmed.mid(slash + 1);
    return last.isEmpty() ? trimmed.toString() : last.toString();
}

// Fully resolved target of a symbolic link, or nothing when it dangles or loops.
std::optional<QString> resolveLink(const QString& path)
{
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    const QString target = QFile::decodeName(resolved);
    std::free(resolved);
    return target;
}

// A file its name says nothing about (a dotfile, a name without a known extension) is told by
// its first bytes, as other file managers do: a ".gitignore" shows as text, not as "unknown".
// Only such files are read, so a listing of named files opens none.
QString sniffedContentType(const QString& path, const QString& byName)
{
    if (byName != QLatin1String("application/octet-stream"))
        return byName;
    static const QMimeDatabase database;
    const QString sniffed = database.mimeTypeForFile(path, QMimeDatabase::MatchContent).name();
    // Shared strings, as for the types told by name.
    static QMutex mutex;
    static QSet<QString> shared;
    const QMutexLocker lock(&mutex);
    return *shared.insert(sniffed);
}

QList<FileItem::TagEntry> tagEntriesAt(const QString& path)
{
    std::optional<QByteArray> stored;
    std::optional<QByteArray> xdg;
    try {
        stored =
            ExtendedAttributes::find(path, QString::fromLatin1(ExtendedAttributes::userTagsName));
        xdg = ExtendedAttributes::find(path, QString::fromLatin1(XdgTagsAttribute::name));
    } catch (const ExtendedAttributeError&) {
        return {};
    }
    if ((!stored || stored->isEmpty()) && (!xdg || xdg->isEmpty()))
        return {};
    std::optional<QStringList> texts = QStringList();
    if (stored && !stored->isEmpty())
        texts = PropertyList::decodeStringArray(*stored);
    if (!texts)
        return {};
    QList<FileItem::TagEntry> entries;
    for (const QString& text :
         TagService::mergedEntries(*texts, xdg ? XdgTagsAttribute::parse(*xdg) : QStringList()))
        entries.append(FileItem::parseTagEntry(text));
    return entries;
}

bool hasCustomIconAt(const QString& path)
{
    try {
        // The whole value: a buffer of 32 would fail outright on a longer value here.
        const QByteArray info =
            ExtendedAttributes::get(path, QString::fromLatin1(ExtendedAttributes::finderInfoName));
        return FileItem::customIconFlag(info.left(32));
    } catch (const ExtendedAttributeError&) {
        return false;
    }
}

// Fills the fields of `item`, whose URL is set, from the item at `path` named `component`.
FileItem readFields(FileItem item, const QString& path, const QString& component, bool isUbiquitous)
{
    struct statx info {};
    const bool haveInfo = !path.isEmpty() && statItem(path, info, false);
    const unsigned int type = haveInfo ? info.stx_mode & S_IFMT : 0;
    if (haveInfo) {
        item.isDirectory = type == S_IFDIR;
        if (!item.isDirectory && (info.stx_mask & STATX_SIZE) != 0)
            item.size = qint64(info.stx_size);
        item.modificationDate = toDate(info, STATX_MTIME, info.stx_mtime);
        item.creationDate = toDate(info, STATX_BTIME, info.stx_btime);
        item.accessDate = toDate(info, STATX_ATIME, info.stx_atime);
        item.addedDate = toDate(info, STATX_CTIME, info.stx_ctime);
        item.contentType = FileItemReader::contentType(component, type);
        if (type == S_IFREG)
            item.contentType = sniffedContentType(path, *item.contentType);
    }

    // Untagged items, nearly all of them, keep no tag lists at all.
    const QList<FileItem::TagEntry> entries = tagEntriesAt(path);
    if (!entries.isEmpty()) {
        QStringList names;
        names.reserve(entries.size());
        for (const FileItem::TagEntry& entry : entries)
            names.append(entry.first);
        item.setTagNames(std::move(names));
        item.setTagColorIndices(FileItem::colorIndices(entries));
    }

    // Only coloured folders show a custom icon, so nothing else pays for the extra read.
    if (item.isDirectory && !item.coloredTagIndices().isEmpty())
        item.setHasCustomIcon(hasCustomIconAt(path));

    item.name = component;
    item.isUbiquitous = isUbiquitous;
    if (isUbiquitous)
        item.setDownloadingStatusRaw(FileItem::downloadingStatusCurrent());

    item.isAlias = type == S_IFLNK;
    if (item.isAlias) {
        if (const std::optional<QString> target = resolveLink(path)) {
            struct statx targetInfo {};
            const bool targetIsDirectory =
                statItem(*target, targetInfo, true) && (targetInfo.stx_mode & S_IFMT) == S_IFDIR;
            item.setAliasTargetIsDirectory(targetIsDirectory);
            item.setResolvedAliasTargetPath(*target);
            // A link to a folder shows as the folder it opens: no byte size of its own text.
            if (targetIsDirectory) {
                item.size.reset();
                item.contentType = FileItemReader::contentType(component, S_IFDIR);
            }
        }
    }
    return item;
}

} // namespace

FileItem FileItemReader::read(const QUrl& url, bool isUbiquitous)
{
    FileItem item;
    item.setUrl(url);
    const QString path = url.toLocalFile();
    return readFields(std::move(item), path, lastComponent(path), isUbiquitous);
}

FileItem FileItemReader::readChild(const QUrl& folder, const QString& fileName, const QString& path,
                                   bool isUbiquitous)
{
    FileItem item;
    item.setUrl(folder, fileName);
    return readFields(std::move(item), path, fileName, isUbiquitous);
}

QList<FileItem::TagEntry> FileItemReader::tagEntries(const QUrl& url)
{
    return tagEntriesAt(url.toLocalFile());
}

bool FileItemReader::readHasCustomIcon(const QUrl& url)
{
    return hasCustomIconAt(url.toLocalFile());
}

bool FileItemReader::isApplicationBundle(const QUrl& url)
{
    const QString path = url.toLocalFile();
    struct statx info {};
    const bool isDirectory =
        !path.isEmpty() && statItem(path, info, false) && (info.stx_mode & S_IFMT) == S_IFDIR;
    std::optional<QString> type;
    if (isDirectory)
        type = contentType(lastComponent(path), S_IFDIR);
    return FileItem::isApplicationBundle(type, isDirectory, path);
}

QString FileItemReader::contentType(const QString& fileName, unsigned int mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return QStringLiteral("inode/directory");
    case S_IFLNK:
        return QStringLiteral("inode/symlink");
    case S_IFIFO:
        return QStringLiteral("inode/fifo");
    case S_IFSOCK:
        return QStringLiteral("inode/socket");
    case S_IFCHR:
        return QStringLiteral("inode/chardevice");
    case S_IFBLK:
        return QStringLiteral("inode/blockdevice");
    default:
        break;
    }
    // Shared strings: a listing of many files of a type holds one copy of the name.
    return FileNameContentTypes::forFileName(fileName);
}
