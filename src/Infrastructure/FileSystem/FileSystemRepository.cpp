#include "Infrastructure/FileSystem/FileSystemRepository.h"

#include "Domain/Models/FileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/FileSystem/TrashListing.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/ComputePool.h"
#include "Infrastructure/Platform/DescriptorContents.h"
#include "Infrastructure/Platform/FolderChild.h"
#include "Infrastructure/Platform/NoReplaceRename.h"
#include "Infrastructure/Platform/TrashItemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Below this many children a listing is read on its own thread; above it the item reads (a statx
// and attribute reads each) are spread over the app's compute pool; the listing's own thread takes
// part, so a busy pool slows a listing but never stalls it.
constexpr qsizetype parallelListingThreshold = 512;
// Items per piece of parallel work: small enough to balance the threads, large enough that
// handing out pieces costs nothing next to the reads.
constexpr qsizetype parallelListingChunk = 256;

QByteArray encoded(const QString& path)
{
    return FileNameBytes::fromText(path);
}

QString localPath(const QUrl& url)
{
    return FileNameBytes::localPath(url);
}

// Closes the folder a listing reads its items relative to.
class FolderDescriptor {
public:
    explicit FolderDescriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~FolderDescriptor() { ::close(m_descriptor); }
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;

private:
    int m_descriptor;
};

[[noreturn]] void throwErrno(const QString& path)
{
    throw FileSystemError::fromErrno(errno, path);
}

// The names a folder's ".hidden" file lists, one per line, as other Linux file managers read it:
// bytes, compared with the names as stored.
QSet<QByteArray> hiddenNamesOf(int folderDescriptor)
{
    const int descriptor = ::openat(folderDescriptor, ".hidden", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    const QByteArray contents = descriptorContents(descriptor).value_or(QByteArray());
    ::close(descriptor);
    const QList<QByteArray> names = nonEmptyLines(contents);
    return QSet<QByteArray>(names.begin(), names.end());
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

// The names of a folder's children ("." and ".." left out) as stored, in the order the system
// lists them.
QList<QByteArray> childNames(int folderDescriptor, const QString& folderPath)
{
    DirectoryHandle directory(::fdopendir(folderDescriptor));
    if (!directory) {
        const int failure = errno;
        ::close(folderDescriptor);
        throw FileSystemError::fromErrno(failure, folderPath);
    }
    QList<QByteArray> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0)
                throwErrno(folderPath);
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        names.append(QByteArray(name));
    }
    return names;
}

// Deletes the entry `name` of the open folder `folderDescriptor`, a folder with everything in
// it. Never follows a link: a link is removed as itself.
void removeEntry(int folderDescriptor, const QByteArray& name, const QString& displayPath)
{
    struct stat info {};
    if (::fstatat(folderDescriptor, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        throwErrno(displayPath);
    if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(folderDescriptor, name.constData(), 0) != 0)
            throwErrno(displayPath);
        return;
    }
    const int descriptor = ::openat(folderDescriptor, name.constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        throwErrno(displayPath);
    // The listing owns (and closes) one descriptor; the removals below use a second.
    const int childDescriptor = ::dup(descriptor);
    if (childDescriptor < 0) {
        const int failure = errno;
        ::close(descriptor);
        throw FileSystemError::fromErrno(failure, displayPath);
    }
    const QList<QByteArray> children = childNames(descriptor, displayPath);
    for (const QByteArray& child : children) {
        try {
            removeEntry(childDescriptor, child, displayPath + u'/' + FileNameBytes::toText(child));
        } catch (...) {
            ::close(childDescriptor);
            throw;
        }
    }
    ::close(childDescriptor);
    if (::unlinkat(folderDescriptor, name.constData(), AT_REMOVEDIR) != 0)
        throwErrno(displayPath);
}

void removeTree(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    const int folder = ::open(encoded(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        throwErrno(clean);
    try {
        removeEntry(folder, encoded(info.fileName()), clean);
    } catch (...) {
        ::close(folder);
        throw;
    }
    ::close(folder);
}

// Copies a regular file into a new file that nothing else had claimed; a failed copy removes
// what it wrote.
void copyRegularFile(const QString& source, const QString& destination, mode_t mode)
{
    const int input = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        throwErrno(source);
    const int output = ::open(encoded(destination).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (output < 0) {
        const int failure = errno;
        ::close(input);
        throw FileSystemError::fromErrno(failure, destination);
    }
    int failure = 0;
    for (;;) {
        const ssize_t copied = ::copy_file_range(input, nullptr, output, nullptr, 1 << 30, 0);
        if (copied > 0)
            continue;
        if (copied == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            failure = errno;
            break;
        }
        // No kernel copy between these files: plain reads and writes from where it stopped.
        char buffer[1 << 16];
        for (;;) {
            const ssize_t count = ::read(input, buffer, sizeof buffer);
            if (count == 0)
                break;
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                failure = errno;
                break;
            }
            for (ssize_t written = 0; written < count && failure == 0;) {
                const ssize_t step = ::write(output, buffer + written, size_t(count - written));
                if (step < 0 && errno != EINTR)
                    failure = errno;
                else if (step > 0)
                    written += step;
            }
            if (failure != 0)
                break;
        }
        break;
    }
    ::close(input);
    if (::close(output) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(encoded(destination).constData());
        throw FileSystemError::fromErrno(failure, destination);
    }
}

} // namespace

FileSystemRepository::FileSystemRepository()
    : m_queue(QStringLiteral("co.quenby.Tessaplume.filesystem"))
{
}

FileSystemRepository::FileSystemRepository(FreedesktopTrash trash, QList<QUrl> volumes)
    : m_trash(std::move(trash))
    , m_volumes(std::move(volumes))
    , m_queue(QStringLiteral("co.quenby.Tessaplume.filesystem"))
{
}

bool FileSystemRepository::isValidItemName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(u'/') && !name.contains(QChar(u'\0'));
}

QList<FileItem> FileSystemRepository::listFolder(const QString& folderPath, bool includeHidden)
{
    const QByteArray folderBytes = encoded(folderPath);
    const int descriptor = ::open(folderBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throwErrno(folderPath);
    // The items are read relative to this descriptor; the name listing owns a second one.
    const FolderDescriptor folderDescriptor(descriptor);
    QList<QByteArray> names = childNames(::dup(descriptor), folderPath);
    if (!includeHidden) {
        const QSet<QByteArray> listedHidden = hiddenNamesOf(descriptor);
        names.removeIf([&](const QByteArray& name) {
            return name.startsWith('.') || listedHidden.contains(name);
        });
    }

    const QByteArray prefix = folderBytes.endsWith('/') ? folderBytes : folderBytes + '/';
    const QUrl folder = QUrl::fromLocalFile(folderPath);
    const auto readItem = [&](const QByteArray& name) {
        return FileItemReader::readChild(folder, FolderChild(descriptor, name, prefix + name),
                                         FileNameBytes::toText(name), false);
    };
    QList<FileItem> items(names.size());
    // Each worker fills its own slots in place, so no item is copied and no result is merged.
    FileItem* filled = items.data();
    const auto readRange = [&](const std::pair<qsizetype, qsizetype>& range) {
        for (qsizetype index = range.first; index < range.second; ++index)
            filled[index] = readItem(names.at(index));
    };
    if (names.size() < parallelListingThreshold) {
        readRange({0, names.size()});
        return items;
    }
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    for (qsizetype start = 0; start < names.size(); start += parallelListingChunk)
        ranges.emplace_back(start, std::min(start + parallelListingChunk, names.size()));
    QtConcurrent::blockingMap(ComputePool::instance(), ranges, readRange);
    return items;
}

QFuture<QList<FileItem>> FileSystemRepository::contents(const QUrl& folder, bool includeHidden)
{
    return BlockingWorkPool::run([trash = m_trash, volumes = m_volumes, path = localPath(folder),
                                  includeHidden] {
        if (!TrashItemInfo::isTrashItemsFolder(path, trash.homeTrashPath()))
            return listFolder(path, includeHidden);
        return TrashListing::list(trash, path, includeHidden,
                                  volumes ? *volumes : TrashListing::volumes());
    });
}

QFuture<void> FileSystemRepository::createDirectory(const QUrl& url)
{
    return m_queue.async([path = localPath(url)] {
        if (::mkdir(encoded(path).constData(), 0777) != 0)
            throwErrno(path);
    });
}

QFuture<void> FileSystemRepository::createFile(const QUrl& url)
{
    return m_queue.async([path = localPath(url)] {
        const int descriptor =
            ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0)
            throwErrno(path);
        ::close(descriptor);
    });
}

QFuture<std::optional<QUrl>> FileSystemRepository::moveToTrash(const QUrl& url)
{
    return BlockingWorkPool::run([trash = m_trash, path = localPath(url)] {
        return std::optional<QUrl>(QUrl::fromLocalFile(trash.trash(path)));
    });
}

QFuture<void> FileSystemRepository::move(const QUrl& source, const QUrl& destination)
{
    return BlockingWorkPool::run(
        [trash = m_trash, from = localPath(source), to = localPath(destination)] {
            if (trash.infoFileFor(from)) {
                trash.restore(from, to);
                return;
            }
            if (const int failure = NoReplaceRename::rename(from, to))
                throw FileSystemError::fromErrno(failure, failure == EEXIST ? to : from);
        });
}

QFuture<void> FileSystemRepository::removeItem(const QUrl& url)
{
    return BlockingWorkPool::run([trash = m_trash, path = localPath(url)] {
        removeTree(path);
        // A trashed item's records go with it (after it, so an item never lacks one); a record
        // left behind would name an item that no longer exists.
        trash.removeRecords(path);
    });
}

QFuture<void> FileSystemRepository::copy(const QUrl& source, const QUrl& destination)
{
    return BlockingWorkPool::run([from = localPath(source), to = localPath(destination)] {
        struct stat info {};
        if (::lstat(encoded(from).constData(), &info) != 0)
            throwErrno(from);
        if (S_ISLNK(info.st_mode)) {
            // The link's own text, relative or not, as it is stored.
            char buffer[PATH_MAX + 1];
            const ssize_t length = ::readlink(encoded(from).constData(), buffer, sizeof buffer);
            if (length < 0)
                throwErrno(from);
            if (size_t(length) >= sizeof buffer)
                throw FileSystemError::fromErrno(ENAMETOOLONG, from);
            if (::symlink(QByteArray(buffer, length).constData(), encoded(to).constData()) != 0)
                throwErrno(to);
            return;
        }
        // Folders are copied by the transfer engine, which can report and resolve conflicts.
        if (!S_ISREG(info.st_mode))
            throw FileSystemError(FileSystemError::Case::isAFolder, from, EISDIR);
        copyRegularFile(from, to, info.st_mode);
    });
}

QFuture<QUrl> FileSystemRepository::rename(const QUrl& url, const QString& newName)
{
    return m_queue.async([url, newName] {
        const QString path = localPath(url);
        if (!isValidItemName(newName))
            throw FileSystemError(FileSystemError::Case::invalidName, newName);
        const QString target = QFileInfo(path).path() + u'/' + newName;
        if (const int failure = NoReplaceRename::rename(path, target))
            throw FileSystemError::fromErrno(failure, failure == EEXIST ? target : path);
        return QUrl::fromLocalFile(target);
    });
}

QFuture<void> FileSystemRepository::createSymbolicLink(const QUrl& linkURL, const QUrl& targetURL)
{
    return m_queue.async([link = localPath(linkURL), target = localPath(targetURL)] {
        if (::symlink(encoded(target).constData(), encoded(link).constData()) != 0)
            throwErrno(link);
    });
}
