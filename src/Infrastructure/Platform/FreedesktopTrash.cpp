#include "Infrastructure/Platform/FreedesktopTrash.h"

#include "Domain/Models/FileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/FileNameFit.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/NoReplaceRename.h"
#include "Infrastructure/Platform/TrashDirectorySizes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Claiming names gives up after this many taken ones; a Trash that full is unusable.
constexpr int maximumNameAttempts = 10000;

QByteArray encoded(const QString& path)
{
    return FileNameBytes::fromText(path);
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Makes `path` (not its parents) as a private folder; an existing folder is fine.
void makeFolder(const QString& path)
{
    if (::mkdir(encoded(path).constData(), 0700) != 0 && errno != EEXIST)
        throw FileSystemError::fromErrno(errno, path);
}

// A Trash we may write into: a real folder (not a link) of this user that no one else may open.
bool isPrivateFolderOfThisUser(const QString& path)
{
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

// The top folder of the mount that holds `folder` (a real, absolute path).
QString mountTopOf(const QString& folder, dev_t device)
{
    QString top = folder;
    while (top != QLatin1String("/")) {
        const QString parent = parentOf(top);
        struct stat info {};
        if (::stat(encoded(parent).constData(), &info) != 0 || info.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// "name", "name.2", "name.3" ... keeping an extension last ("a.2.txt"). Short enough that its
// info file "<name>.trashinfo" is a valid name too: a long name gives up the end of its stem.
QString candidateName(const QString& name, int attempt)
{
    const qsizetype limit = FileNameFit::kMaximumBytes - qsizetype(sizeof ".trashinfo" - 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot <= 0 ? name : name.left(dot);
    const QString extension = dot <= 0 ? QString() : name.mid(dot);
    const QString number = attempt == 1 ? QString() : u'.' + QString::number(attempt);
    return FileNameFit::fit(stem, number + extension, limit);
}

void writeAll(int descriptor, const QByteArray& bytes, const QString& path)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw FileSystemError::fromErrno(errno, path);
        written += count;
    }
}

} // namespace

FreedesktopTrash::FreedesktopTrash()
    : FreedesktopTrash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                       + QStringLiteral("/Trash"))
{
}

FreedesktopTrash::FreedesktopTrash(QString homeTrashPath)
    : m_homeTrashPath(QDir::cleanPath(std::move(homeTrashPath)))
{
}

QString FreedesktopTrash::volumeTrashFolder(const QString& top)
{
    const QString uid = QString::number(::getuid());
    const QString shared = top + QStringLiteral("/.Trash");
    struct stat sharedInfo {};
    if (::lstat(encoded(shared).constData(), &sharedInfo) == 0 && S_ISDIR(sharedInfo.st_mode)
        && (sharedInfo.st_mode & S_ISVTX) != 0) {
        const QString own = shared + u'/' + uid;
        if ((::mkdir(encoded(own).constData(), 0700) == 0 || errno == EEXIST)
            && isPrivateFolderOfThisUser(own))
            return own;
    }
    const QString own = top + QStringLiteral("/.Trash-") + uid;
    if ((::mkdir(encoded(own).constData(), 0700) == 0 || errno == EEXIST)
        && isPrivateFolderOfThisUser(own))
        return own;
    return {};
}

QByteArray FreedesktopTrash::infoContents(const QString& storedPath, const QDateTime& deletedAt)
{
    return QByteArrayLiteral("[Trash Info]\nPath=") + encoded(storedPath).toPercentEncoding("/")
           + QByteArrayLiteral("\nDeletionDate=")
           + deletedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
           + '\n';
}

QString FreedesktopTrash::trash(const QString& path) const
{
    const QString itemPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString name = QFileInfo(itemPath).fileName();
    if (name.isEmpty())
        throw FileSystemError(FileSystemError::Case::trashUnavailable, itemPath);
    struct stat item {};
    if (::lstat(encoded(itemPath).constData(), &item) != 0)
        throw FileSystemError::fromErrno(errno, itemPath);
    // The item's entry lives on its folder's volume; that decides the Trash.
    const QString folder = parentOf(itemPath);
    struct stat folderInfo {};
    if (::stat(encoded(folder).constData(), &folderInfo) != 0)
        throw FileSystemError::fromErrno(errno, folder);

    QDir().mkpath(m_homeTrashPath);
    struct stat homeInfo {};
    const bool homeUsable = ::stat(encoded(m_homeTrashPath).constData(), &homeInfo) == 0;

    QString trashFolder;
    QString storedPath;
    if (homeUsable && homeInfo.st_dev == folderInfo.st_dev) {
        trashFolder = m_homeTrashPath;
        storedPath = itemPath;
    } else {
        const QString realFolder = FileStatus::canonical(folder);
        const QString top =
            mountTopOf(realFolder.isEmpty() ? folder : realFolder, folderInfo.st_dev);
        trashFolder = volumeTrashFolder(top == QLatin1String("/") ? QString() : top);
        if (trashFolder.isEmpty())
            throw FileSystemError(FileSystemError::Case::trashUnavailable, itemPath);
        const QString relative =
            QDir(top).relativeFilePath(realFolder.isEmpty() ? folder : realFolder);
        storedPath = relative == QLatin1String(".") ? name : relative + u'/' + name;
    }
    const QString filesFolder = trashFolder + QStringLiteral("/files");
    const QString infoFolder = trashFolder + QStringLiteral("/info");
    makeFolder(filesFolder);
    makeFolder(infoFolder);

    const QByteArray info = infoContents(storedPath, QDateTime::currentDateTime());
    for (int attempt = 1; attempt <= maximumNameAttempts; ++attempt) {
        const QString trashedName = candidateName(name, attempt);
        const QString infoPath = infoFolder + u'/' + trashedName + QStringLiteral(".trashinfo");
        const int descriptor =
            ::open(encoded(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0)
            throw FileSystemError::fromErrno(errno, infoPath);
        try {
            writeAll(descriptor, info, infoPath);
        } catch (...) {
            ::close(descriptor);
            ::unlink(encoded(infoPath).constData());
            throw;
        }
        ::close(descriptor);

        const QString trashedPath = filesFolder + u'/' + trashedName;
        const int failure = NoReplaceRename::rename(itemPath, trashedPath);
        if (failure == 0) {
            if (S_ISDIR(item.st_mode))
                TrashDirectorySizes::add(trashFolder, trashedPath, infoPath);
            return trashedPath;
        }
        ::unlink(encoded(infoPath).constData());
        if (failure != EEXIST)
            throw FileSystemError::fromErrno(failure, itemPath);
    }
    throw FileSystemError(FileSystemError::Case::trashUnavailable, itemPath);
}

void FreedesktopTrash::restore(const QString& trashedPath, const QString& originalPath) const
{
    if (const int failure = NoReplaceRename::rename(trashedPath, originalPath))
        throw FileSystemError::fromErrno(failure, originalPath);
    removeRecords(trashedPath);
}

void FreedesktopTrash::removeRecords(const QString& trashedPath) const
{
    const std::optional<QString> info = infoFileFor(trashedPath);
    if (!info)
        return;
    ::unlink(encoded(*info).constData());
    const QString path = QDir::cleanPath(trashedPath);
    TrashDirectorySizes::remove(parentOf(parentOf(path)), path.mid(path.lastIndexOf(u'/') + 1));
}

bool FreedesktopTrash::isTrashFolder(const QString& folder) const
{
    const QString path = QDir::cleanPath(folder);
    if (path == m_homeTrashPath)
        return true;
    // "$top/.Trash-$uid" or "$top/.Trash/$uid", where $top is the top folder of a mount.
    const QString uid = QString::number(::getuid());
    QString top;
    if (QFileInfo(path).fileName() == QStringLiteral(".Trash-") + uid)
        top = parentOf(path);
    else if (QFileInfo(path).fileName() == uid
             && QFileInfo(parentOf(path)).fileName() == QLatin1String(".Trash"))
        top = parentOf(parentOf(path));
    else
        return false;
    struct stat topInfo {};
    struct stat aboveInfo {};
    if (::stat(encoded(top).constData(), &topInfo) != 0)
        return false;
    return top == QLatin1String("/")
           || (::stat(encoded(parentOf(top)).constData(), &aboveInfo) == 0
               && aboveInfo.st_dev != topInfo.st_dev);
}

std::optional<QString> FreedesktopTrash::infoFileFor(const QString& trashedPath) const
{
    const QString path = QDir::cleanPath(trashedPath);
    const QString files = parentOf(path);
    if (QFileInfo(files).fileName() != QLatin1String("files") || !isTrashFolder(parentOf(files)))
        return std::nullopt;
    const QString infoFolder = parentOf(files) + QStringLiteral("/info");
    const std::optional<struct stat> folderInfo = FileStatus::followed(infoFolder);
    if (!folderInfo || !S_ISDIR(folderInfo->st_mode))
        return std::nullopt;
    return infoFolder + u'/' + QFileInfo(path).fileName() + QStringLiteral(".trashinfo");
}
