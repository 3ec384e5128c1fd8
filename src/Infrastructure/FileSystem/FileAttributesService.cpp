#include "Infrastructure/FileSystem/FileAttributesService.h"

#include "Domain/Models/FileItem.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/FileAttributesError.h"
#include "Infrastructure/FileSystem/FileContentDetails.h"
#include "Infrastructure/FileSystem/FileEditAccess.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/FileSystem/FileOwnership.h"
#include "Infrastructure/FileSystem/HiddenFileList.h"
#include "Infrastructure/Platform/ExtendedAttributeError.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/PropertyList.h"
#include "Infrastructure/Tags/XdgTagsAttribute.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimeZone>
#include <QVariant>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype finderInfoSize = 32;
constexpr qsizetype hiddenExtensionByte = 9;
constexpr char hiddenExtensionBit = 0x10;
// The freedesktop names other Linux tools read ("user.xdg.comment", "user.xdg.tags").
constexpr const char* xdgCommentName = "xdg.comment";
constexpr const char* xdgTagsName = "xdg.tags";

std::optional<QDateTime> toDate(const struct statx& info, unsigned int field,
                                const struct statx_timestamp& stamp)
{
    if ((info.stx_mask & field) == 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000 + stamp.tv_nsec / 1'000'000,
                                          QTimeZone::utc());
}

std::optional<QByteArray> finderInfo(const QString& path)
{
    try {
        return ExtendedAttributes::get(path,
                                       QString::fromLatin1(ExtendedAttributes::finderInfoName),
                                       ExtendedAttributes::Links::noFollow);
    } catch (const ExtendedAttributeError&) {
        return std::nullopt;
    }
}

bool readHasHiddenExtension(const QString& path)
{
    const std::optional<QByteArray> info = finderInfo(path);
    return info && info->size() > hiddenExtensionByte
           && (info->at(hiddenExtensionByte) & hiddenExtensionBit) != 0;
}

// The freedesktop comment other Linux tools write; none when missing, empty or unreadable.
std::optional<QString> readXdgComment(const QString& path)
{
    try {
        const std::optional<QByteArray> value =
            ExtendedAttributes::find(path, QString::fromLatin1(xdgCommentName));
        if (!value || value->isEmpty())
            return std::nullopt;
        return QString::fromUtf8(*value);
    } catch (const ExtendedAttributeError&) {
        return std::nullopt;
    }
}

std::optional<QString> readComment(const QString& path)
{
    if (std::optional<QString> xdg = readXdgComment(path))
        return xdg;
    QByteArray bytes;
    try {
        bytes = ExtendedAttributes::get(path,
                                        QString::fromLatin1(ExtendedAttributes::finderCommentName));
    } catch (const ExtendedAttributeError&) {
        return std::nullopt;
    }
    std::optional<QString> comment = PropertyList::decodeString(bytes);
    if (!comment || comment->isEmpty())
        return std::nullopt;
    return comment;
}

// The link's target, the picture's size, the audio's tags or the folder's entry count.
void readContentDetails(FileAttributes& attributes, const QString& path, mode_t mode)
{
    if (S_ISLNK(mode)) {
        char stored[PATH_MAX];
        const ssize_t length =
            ::readlink(FileNameBytes::fromText(path).constData(), stored, sizeof stored);
        if (length > 0)
            attributes.symbolicLinkTarget = FileNameBytes::toText(QByteArray(stored, length));
        return;
    }
    if (S_ISDIR(mode)) {
        attributes.itemCount = FileContentDetails::entryCount(path);
        return;
    }
    if (!S_ISREG(mode))
        return;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QFileInfo(path).fileName(), QMimeDatabase::MatchExtension);
    const auto inGroup = [&type](QLatin1String group) {
        if (type.name().startsWith(group))
            return true;
        const QStringList parents = type.allAncestors();
        return std::any_of(parents.begin(), parents.end(),
                           [group](const QString& parent) { return parent.startsWith(group); });
    };
    if (inGroup(QLatin1String("image/")))
        attributes.pixelSize = FileContentDetails::imagePixelSize(path);
    else if (inGroup(QLatin1String("audio/")))
        attributes.audioTags = FileContentDetails::audioTags(path);
}

// The item itself; throws for a path that cannot be read.
struct stat statItem(const QString& path)
{
    struct stat info {};
    if (::lstat(FileNameBytes::fromText(path).constData(), &info) != 0)
        throw FileAttributesError::fromErrno(errno, EIO, path);
    return info;
}

void setHiddenExtension(const QString& path, bool value)
{
    const QString name = QString::fromLatin1(ExtendedAttributes::finderInfoName);
    QByteArray info = finderInfo(path).value_or(QByteArray());
    info.resize(std::max(info.size(), finderInfoSize), '\0');
    if (value)
        info[hiddenExtensionByte] = char(info[hiddenExtensionByte] | hiddenExtensionBit);
    else
        info[hiddenExtensionByte] = char(info[hiddenExtensionByte] & ~hiddenExtensionBit);
    // An all-zero Finder info says nothing; drop it rather than store it.
    if (info.count('\0') == info.size()) {
        try {
            ExtendedAttributes::remove(path, name, ExtendedAttributes::Links::noFollow);
        } catch (const ExtendedAttributeError& error) {
            if (!error.isNoSuchAttribute())
                throw;
        }
        return;
    }
    ExtendedAttributes::set(path, name, info, ExtendedAttributes::Links::noFollow);
}

void setHidden(const QString& path, bool value)
{
    statItem(path);
    if (QFileInfo(path).fileName().startsWith(u'.')) {
        if (!value)
            throw FileAttributesError(FileAttributesError::Case::hiddenByName, 0, path);
        return;
    }
    HiddenFileList::setListed(path, value);
}

void setImmutable(const QString& path, bool value)
{
    const struct stat before = statItem(path);
    if (S_ISLNK(before.st_mode))
        throw FileAttributesError(FileAttributesError::Case::symbolicLink, 0, path);
    // The flag ioctl would reach a device's driver: only files and folders are opened.
    if (!S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode))
        throw FileAttributesError::fromErrno(ENOTTY, ENOTTY, path);
    const int fd = ::open(FileNameBytes::fromText(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP)
            throw FileAttributesError(FileAttributesError::Case::symbolicLink, 0, path);
        throw FileAttributesError::fromErrno(errno, EIO, path);
    }
    auto fail = [&](int errorNumber, int fallback) {
        ::close(fd);
        throw FileAttributesError::fromErrno(errorNumber, fallback, path);
    };
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        fail(errno, EIO);
    if (opened.st_dev != before.st_dev || opened.st_ino != before.st_ino)
        fail(ESTALE, ESTALE);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        fail(errno, EPERM);
    flags &= ~FS_IMMUTABLE_FL;
    if (value)
        flags |= FS_IMMUTABLE_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
        fail(errno, EPERM);
    ::close(fd);
}

// One object, opened without following a final link, is inspected and changed: the path cannot
// be swapped for a link (or another file) between reading the mode and writing it.
void setPermission(const QString& path, PermissionWho who, PermissionBit bit, bool value)
{
    const int fd = ::open(FileNameBytes::fromText(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw FileAttributesError::fromErrno(errno, EIO, path);
    const auto fail = [&](int errorNumber, int fallback) {
        ::close(fd);
        throw FileAttributesError::fromErrno(errorNumber, fallback, path);
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail(errno, EIO);
    if (S_ISLNK(info.st_mode)) {
        ::close(fd);
        throw FileAttributesError(FileAttributesError::Case::symbolicLink, 0, path);
    }
    const POSIXPermissions current = POSIXPermissions::from(std::uint16_t(info.st_mode & 07777));
    const std::uint16_t mode = current.settingBit(who, bit, value);
    // A path descriptor cannot be given to fchmod; its /proc name reaches the same object.
    const QByteArray handle = "/proc/self/fd/" + QByteArray::number(fd);
    if (::chmod(handle.constData(), mode) != 0)
        fail(errno, EIO);
    ::close(fd);
}

// Comments and tags are written on the item itself; a link would carry them to its target.
void refuseLink(const QString& path)
{
    if (S_ISLNK(statItem(path).st_mode))
        throw FileAttributesError(FileAttributesError::Case::symbolicLink, 0, path);
}

void setOrRemove(const QString& path, const QString& name, const std::optional<QByteArray>& value)
{
    if (value) {
        ExtendedAttributes::set(path, name, *value, ExtendedAttributes::Links::noFollow);
        return;
    }
    try {
        ExtendedAttributes::remove(path, name, ExtendedAttributes::Links::noFollow);
    } catch (const ExtendedAttributeError& error) {
        if (!error.isNoSuchAttribute())
            throw;
    }
}

void setComment(const QString& path, const QString& text)
{
    refuseLink(path);
    const bool empty = text.isEmpty();
    setOrRemove(path, QString::fromLatin1(xdgCommentName),
                empty ? std::nullopt : std::optional(text.toUtf8()));
    setOrRemove(path, QString::fromLatin1(ExtendedAttributes::finderCommentName),
                empty ? std::nullopt : PropertyList::encodeBinary(QVariant(text)));
}

void setTags(const QString& path, const QStringList& names, const QList<int>& colorIndices)
{
    refuseLink(path);
    QStringList entries;
    for (qsizetype index = 0; index < names.size(); ++index) {
        const int color = index < colorIndices.size() ? colorIndices.at(index) : 0;
        entries.append(color > 0 ? names.at(index) + u'\n' + QString::number(color)
                                 : names.at(index));
    }
    const bool empty = names.isEmpty();
    // Other Linux tools read the comma-separated list; the tag list keeps the colours.
    setOrRemove(path, QString::fromLatin1(xdgTagsName),
                empty ? std::nullopt : std::optional(XdgTagsAttribute::encode(names)));
    setOrRemove(path, QString::fromLatin1(ExtendedAttributes::userTagsName),
                empty ? std::nullopt : PropertyList::encodeBinary(entries));
}

} // namespace

FileAttributesService& FileAttributesService::shared()
{
    static FileAttributesService service;
    return service;
}

FileAttributesService::FileAttributesService()
    : m_queue(QStringLiteral("co.quenby.Tessaplume.fileAttributes"))
{
}

QFuture<FileAttributes> FileAttributesService::load(const QUrl& url)
{
    return m_queue.async([url] { return read(url); });
}

QFuture<void> FileAttributesService::write(const FileAttributeToggle& toggle, const QUrl& url)
{
    return m_queue.async([toggle, path = url.toLocalFile()] { apply(toggle, path); });
}

FileAttributes FileAttributesService::read(const QUrl& url)
{
    FileAttributes attributes;
    attributes.url = url;
    const QString path = url.toLocalFile();
    const QByteArray file = FileNameBytes::fromText(path);

    struct statx info {};
    if (::statx(AT_FDCWD, file.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                &info)
            == 0
        && (info.stx_mask & STATX_TYPE) != 0) {
        attributes.isDirectory = S_ISDIR(info.stx_mode);
        attributes.isSymbolicLink = S_ISLNK(info.stx_mode);
        if (!attributes.isDirectory && (info.stx_mask & STATX_SIZE) != 0)
            attributes.size = qint64(info.stx_size);
        attributes.modificationDate = toDate(info, STATX_MTIME, info.stx_mtime);
        // Only the birth time where the file system keeps one: no Linux file system records when
        // an item was added to its folder, and the status-change time moves with every edit.
        attributes.creationDate = toDate(info, STATX_BTIME, info.stx_btime);
        attributes.posix = POSIXPermissions::from(std::uint16_t(info.stx_mode & 07777));
        attributes.ownerName = FileOwnership::userName(info.stx_uid);
        attributes.groupName = FileOwnership::groupName(info.stx_gid);
        attributes.isLocked = FileOwnership::isImmutable(path);
        attributes.isHidden = HiddenFileList::isHidden(path);
        attributes.hasHiddenExtension = readHasHiddenExtension(path);
        attributes.access = FileEditAccess::read(path).value_or(FileAttributeAccess{});
        readContentDetails(attributes, path, info.stx_mode);
    } else {
        attributes.ownerName = attributes.groupName = QString(QChar(0x2014));
    }

    // Tags another Linux tool added appear beside the coloured ones, once, merged as the
    // listing merges them (a lower-case "red" is the standard Red).
    const QList<FileItem::TagEntry> tags = FileItemReader::tagEntries(url);
    for (const FileItem::TagEntry& tag : tags)
        attributes.tagNames.append(tag.first);
    attributes.tagColorIndices = FileItem::colorIndices(tags);
    attributes.finderComment = readComment(path);
    return attributes;
}

void FileAttributesService::apply(const FileAttributeToggle& toggle, const QString& path)
{
    switch (toggle.kind) {
    case FileAttributeToggle::Kind::hidden:
        setHidden(path, toggle.value);
        return;
    case FileAttributeToggle::Kind::hiddenExtension:
        statItem(path);
        setHiddenExtension(path, toggle.value);
        return;
    case FileAttributeToggle::Kind::locked:
        setImmutable(path, toggle.value);
        return;
    case FileAttributeToggle::Kind::permission:
        setPermission(path, toggle.who, toggle.bit, toggle.value);
        return;
    case FileAttributeToggle::Kind::comment:
        setComment(path, toggle.text);
        return;
    case FileAttributeToggle::Kind::tags: {
        // Other Linux tools read a comma as the end of a tag: such a name would be two there.
        for (const QString& name : toggle.names) {
            if (name.contains(u','))
                throw FileAttributesError(FileAttributesError::Case::commaInTagName, EINVAL, name);
        }
        // Colours stay with the names that keep them; a new name gets its standard colour.
        const QUrl url = QUrl::fromLocalFile(path);
        const FileAttributes current = read(url);
        setTags(path, toggle.names, current.applying(toggle).tagColorIndices);
        return;
    }
    }
}
