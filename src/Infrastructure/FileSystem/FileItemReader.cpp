#include "Infrastructure/FileSystem/FileItemReader.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/FileNameContentTypes.h"
#include "Infrastructure/FileSystem/LauncherEntry.h"

#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/FolderChild.h"
#include "Infrastructure/Platform/PathProbe.h"
#include "Infrastructure/Platform/PropertyList.h"
#include "Infrastructure/Tags/TagService.h"
#include "Infrastructure/Tags/XdgTagsAttribute.h"

#include <QDateTime>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The fields a listing shows: type, size and the four dates.
constexpr unsigned int listedFields = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME
                                      | STATX_ATIME | STATX_CTIME | STATX_BTIME;

bool statItem(const QString& path, struct statx& info, bool followLinks)
{
    return FolderChild(FileNameBytes::fromText(path)).status(info, listedFields, followLinks);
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
// Where the walk from a link to its target went: the target (none when it leads nowhere), or
// the path left to walk once it reached a file system that may stop answering, which only a
// bounded walk may enter.
struct LocalWalk {
    std::optional<QString> target;
    std::optional<QString> restOnFileSystemThatMayStop;
};

// realpath(3) one part at a time, stopping before it would ask a file system that may stop
// answering: a link to a local link into an NFS mount passes through that mount only at its
// last steps, which the target as written does not show.
LocalWalk walkLocally(const QByteArray& path)
{
    // The link's own folder is being listed, so it answers: it is resolved in one call, and only
    // the walk from the link on is checked part by part.
    const qsizetype slash = path.lastIndexOf('/');
    char* folder = ::realpath(slash > 0 ? path.left(slash).constData() : "/", nullptr);
    if (!folder)
        return {};
    QByteArray resolved(folder); // without its trailing slash: empty is the root
    std::free(folder);
    if (resolved == "/")
        resolved.clear();
    QList<QByteArray> pending{path.mid(slash + 1)};
    int links = 0;
    while (!pending.isEmpty()) {
        const QByteArray part = pending.takeFirst();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            resolved.truncate(std::max<qsizetype>(0, resolved.lastIndexOf('/')));
            continue;
        }
        const QByteArray candidate = resolved + '/' + part;
        if (PathProbe::mayStopAnswering(FileNameBytes::toText(candidate))) {
            pending.prepend(candidate);
            return {std::nullopt, FileNameBytes::toText(pending.join('/'))};
        }
        struct stat status {};
        if (::lstat(candidate.constData(), &status) != 0)
            return {};
        if (!S_ISLNK(status.st_mode)) {
            resolved = candidate;
            continue;
        }
        // As the kernel's limit on links followed in one walk.
        if (++links > 40)
            return {};
        QByteArray text(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(candidate.constData(), text.data(), size_t(text.size()));
        if (length <= 0 || length >= text.size())
            return {};
        text.truncate(length);
        if (text.startsWith('/'))
            resolved.clear();
        pending = text.split('/') + pending;
    }
    return {FileNameBytes::toText(resolved.isEmpty() ? QByteArray("/") : resolved), std::nullopt};
}

// The target of the link at `path` as its text names it, a relative one joined to the link's
// folder (not cleaned: ".." after a linked folder is the kernel's to resolve); nothing when it
// cannot be read. Asks only the link's own file system.
std::optional<QString> linkTargetAsWritten(const QByteArray& path)
{
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), text.data(), size_t(text.size()));
    if (length <= 0 || length >= text.size())
        return std::nullopt;
    text.truncate(length);
    if (!text.startsWith('/'))
        text.prepend(path.left(path.lastIndexOf('/') + 1));
    return FileNameBytes::toText(text);
}

// The link `item` leads to `target`.
void showTarget(FileItem& item, const QString& component, const QString& target,
                bool targetIsDirectory)
{
    item.setAliasTargetIsDirectory(targetIsDirectory);
    item.setResolvedAliasTargetPath(target);
    // A link to a folder shows as the folder it opens: no byte size of its own text.
    if (targetIsDirectory) {
        item.size.reset();
        item.contentType = FileItemReader::contentType(component, S_IFDIR);
    }
}

// As much of a file's head as content sniffing looks at.
constexpr qsizetype sniffedHead = 16 * 1024;

// A file its name says nothing about (a dotfile, a name without a known extension) is told by
// its first bytes, as other file managers do: a ".gitignore" shows as text, not as "unknown".
// Only such files are read, so a listing of named files opens none.
QString sniffedContentType(const FolderChild& child, const QString& byName)
{
    if (byName != QLatin1String("application/octet-stream"))
        return byName;
    static const QMimeDatabase database;
    QByteArray head;
    const int descriptor = child.open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (descriptor >= 0) {
        head.resize(sniffedHead);
        qsizetype filled = 0;
        while (filled < head.size()) {
            const ssize_t count =
                ::read(descriptor, head.data() + filled, size_t(head.size() - filled));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            filled += count;
        }
        ::close(descriptor);
        head.truncate(filled);
    }
    const QString sniffed = descriptor >= 0 ? database.mimeTypeForData(head).name() : byName;
    // Shared strings, as for the types told by name.
    static QMutex mutex;
    static QSet<QString> shared;
    const QMutexLocker lock(&mutex);
    return *shared.insert(sniffed);
}

QList<FileItem::TagEntry> tagEntriesAt(const FolderChild& child)
{
    // One call tells an item without attributes, nearly every item, from one with tags.
    const std::optional<QList<QByteArray>> names = child.attributeNames();
    if (!names)
        return {};
    const QByteArray userTags = ExtendedAttributes::systemName(
        QString::fromLatin1(ExtendedAttributes::userTagsName));
    const QByteArray xdgTags =
        ExtendedAttributes::systemName(QString::fromLatin1(XdgTagsAttribute::name));
    std::optional<QByteArray> stored;
    std::optional<QByteArray> xdg;
    if (names->contains(userTags))
        stored = child.attribute(userTags.constData());
    if (names->contains(xdgTags))
        xdg = child.attribute(xdgTags.constData());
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

bool hasCustomIconAt(const FolderChild& child)
{
    // The whole value: a buffer of 32 would fail outright on a longer value here.
    const std::optional<QByteArray> info = child.attribute(
        ExtendedAttributes::systemName(QString::fromLatin1(ExtendedAttributes::finderInfoName))
            .constData());
    return info && FileItem::customIconFlag(info->left(32));
}

// Larger pictures are no icons; the main thread reads the file when it first draws it.
constexpr qint64 iconSizeLimit = 1024 * 1024;

// An icon file the main thread may open: a regular file of an icon's size on a file system that
// cannot stop answering.
bool isUsableIconFile(const QString& path)
{
    if (PathProbe::mayStopAnswering(path))
        return false;
    // The entry names it by its UTF-8, as the icon loader will open it.
    struct stat status {};
    return ::stat(path.toUtf8().constData(), &status) == 0 && S_ISREG(status.st_mode)
           && status.st_size <= iconSizeLimit;
}

// Only a file named as a desktop entry, of a launcher's size, is opened for its Name and Icon:
// a folder of other files reads none.
bool mayBeLauncher(const QString& component, qint64 size)
{
    return size <= LauncherEntry::sizeLimit && component.endsWith(QLatin1String(".desktop"));
}

std::optional<LauncherAppearance> launcherAt(const FolderChild& child, bool followLink)
{
    const std::optional<LauncherEntry> entry = LauncherEntry::read(child, followLink);
    std::optional<LauncherAppearance> appearance = entry ? entry->appearance() : std::nullopt;
    if (appearance && appearance->icon.startsWith(u'/') && !isUsableIconFile(appearance->icon))
        appearance->icon.clear();
    return appearance;
}

// Fills the fields of `item`, whose URL is set, from the item at `path` named `component`.
FileItem readFields(FileItem item, const FolderChild& child, const QString& component,
                    bool isUbiquitous, FileItemReader::Launchers launchers)
{
    const bool readsLaunchers = launchers == FileItemReader::Launchers::read;
    struct statx info {};
    const bool haveInfo = !child.name().isEmpty() && child.status(info, listedFields, false);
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
            item.contentType = sniffedContentType(child, *item.contentType);
        if (type == S_IFREG && readsLaunchers && mayBeLauncher(component, item.size.value_or(0)))
            item.setLauncher(launcherAt(child, false));
    }

    item.isAlias = type == S_IFLNK;
    bool targetAnswers = true;
    if (item.isAlias) {
        // Where the target's file system may stop answering (NFS, sshfs), the walk to it and its
        // stat wait a short bound: a link into a dead mount would otherwise hold the whole
        // listing. A local target keeps the single walk.
        const std::optional<QString> written = linkTargetAsWritten(child.path());
        const auto walkWithinBound = [&](const QString& path) {
            const PathProbe::Resolution resolution = PathProbe::resolveWithin(path);
            targetAnswers = resolution.kind != PathProbe::Kind::notAnswering;
            if (targetAnswers && !resolution.target.isEmpty())
                showTarget(item, component, resolution.target,
                           resolution.kind == PathProbe::Kind::folder);
        };
        if (written && PathProbe::mayStopAnswering(*written)) {
            walkWithinBound(*written);
        } else if (const LocalWalk walk = walkLocally(child.path());
                   walk.restOnFileSystemThatMayStop) {
            walkWithinBound(*walk.restOnFileSystemThatMayStop);
        } else if (walk.target) {
            struct statx targetInfo {};
            const bool haveTarget = statItem(*walk.target, targetInfo, true);
            const unsigned int targetType = haveTarget ? targetInfo.stx_mode & S_IFMT : 0;
            showTarget(item, component, *walk.target, targetType == S_IFDIR);
            // A link to a launcher shows as the launcher, read through the link; only a target
            // the local walk reached, so no read waits on a silent mount.
            if (targetType == S_IFREG && readsLaunchers
                && mayBeLauncher(component, qint64(targetInfo.stx_size)))
                item.setLauncher(launcherAt(child, true));
        }
    }

    // Untagged items, nearly all of them, keep no tag lists at all. A link's attributes are its
    // target's, which a silent mount would not give.
    const QList<FileItem::TagEntry> entries =
        targetAnswers ? tagEntriesAt(child) : QList<FileItem::TagEntry>();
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
        item.setHasCustomIcon(hasCustomIconAt(child));

    item.name = component;
    item.isUbiquitous = isUbiquitous;
    if (isUbiquitous)
        item.setDownloadingStatusRaw(FileItem::downloadingStatusCurrent());

    return item;
}

} // namespace

FileItem FileItemReader::read(const QUrl& url, bool isUbiquitous, Launchers launchers)
{
    FileItem item;
    item.setUrl(url);
    const QString path = FileNameBytes::localPath(url);
    return readFields(std::move(item), FolderChild(FileNameBytes::fromText(path)),
                      lastComponent(path), isUbiquitous, launchers);
}

FileItem FileItemReader::readChild(const QUrl& folder, const FolderChild& child,
                                   const QString& fileName, bool isUbiquitous)
{
    FileItem item;
    item.setUrl(folder, fileName);
    return readFields(std::move(item), child, fileName, isUbiquitous, Launchers::read);
}

QList<FileItem::TagEntry> FileItemReader::tagEntries(const QUrl& url)
{
    return tagEntriesAt(FolderChild(FileNameBytes::fromText(FileNameBytes::localPath(url))));
}

bool FileItemReader::readHasCustomIcon(const QUrl& url)
{
    return hasCustomIconAt(FolderChild(FileNameBytes::fromText(FileNameBytes::localPath(url))));
}

bool FileItemReader::isApplicationBundle(const QUrl& url)
{
    const QString path = FileNameBytes::localPath(url);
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
