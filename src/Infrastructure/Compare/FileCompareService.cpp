#include "Infrastructure/Compare/FileCompareService.h"

#include "Domain/Models/FileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Compare/FileCompareError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <variant>

namespace {

constexpr qsizetype chunkSize = 1024 * 1024;

struct FileEntry {
    qint64 size = 0;
};
struct LinkEntry {
    QByteArray destination;
};
struct FolderEntry {};
struct OtherEntry {};
using Entry = std::variant<FileEntry, LinkEntry, FolderEntry, OtherEntry>;

struct Snapshot {
    QHash<QString, Entry> entries;
    QSet<QString> unreadable;
};

void checkCancelled(const std::shared_ptr<TransferCancellation>& cancellation)
{
    if (cancellation && cancellation->flag())
        throw FileCompareError(FileCompareError::Case::cancelled);
}

bool isCancelled(const std::shared_ptr<TransferCancellation>& cancellation)
{
    return cancellation && cancellation->flag();
}

QByteArray linkDestination(const QByteArray& path)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), buffer.data(), size_t(buffer.size()));
    return length < 0 ? QByteArray() : buffer.left(length);
}

Entry classify(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return OtherEntry{};
    if (S_ISLNK(info.st_mode))
        return LinkEntry{linkDestination(path)};
    if (S_ISDIR(info.st_mode))
        return FolderEntry{};
    if (S_ISREG(info.st_mode))
        return FileEntry{qint64(info.st_size)};
    return OtherEntry{};
}

QString standardized(const QString& path)
{
    return QDir::cleanPath(path);
}

QString folderName(const QString& root)
{
    const QString name = QFileInfo(root).fileName();
    return name.isEmpty() ? root : name;
}

// Walks the tree below `root` without following links. A folder that cannot be opened is
// recorded as unreadable ("" for the root) and the walk goes on.
Snapshot snapshot(const QString& rootPath, bool includeHidden,
                  const std::shared_ptr<TransferCancellation>& cancellation)
{
    const QString root = standardized(rootPath);
    struct stat info {};
    if (::stat(FileNameBytes::fromText(root).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw FileCompareError(FileCompareError::Case::cannotEnumerate, folderName(root));
    Snapshot result;
    QList<QString> pending{QString()};
    while (!pending.isEmpty()) {
        const QString relative = pending.takeLast();
        const QString folder = relative.isEmpty() ? root : root + u'/' + relative;
        const QByteArray encodedFolder = FileNameBytes::fromText(folder);
        DIR* directory = ::opendir(encodedFolder.constData());
        if (!directory) {
            result.unreadable.insert(relative);
            continue;
        }
        while (const dirent* item = ::readdir(directory)) {
            if (isCancelled(cancellation)) {
                ::closedir(directory);
                return result;
            }
            const QByteArray name(item->d_name);
            if (name == "." || name == "..")
                continue;
            if (!includeHidden && name.startsWith('.'))
                continue;
            const QString decoded = FileNameBytes::toText(name);
            const QString childRelative = relative.isEmpty() ? decoded : relative + u'/' + decoded;
            const Entry entry = classify(encodedFolder + '/' + name);
            result.entries.insert(childRelative, entry);
            if (std::holds_alternative<FolderEntry>(entry))
                pending << childRelative;
        }
        ::closedir(directory);
    }
    return result;
}

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

int openForReading(const QString& path)
{
    const int fd = ::open(FileNameBytes::fromText(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileSystemError::fromErrno(errno, path);
    return fd;
}

QByteArray readChunk(int fd, const QString& path)
{
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < chunkSize) {
        const ssize_t got = ::read(fd, chunk.data() + filled, size_t(chunkSize - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileSystemError::fromErrno(errno, path);
        }
        if (got == 0)
            break;
        filled += got;
    }
    chunk.truncate(filled);
    return chunk;
}

bool contentsAreEqual(const QString& first, const QString& second,
                      const std::shared_ptr<TransferCancellation>& cancellation)
{
    Descriptor left{openForReading(first)};
    Descriptor right{openForReading(second)};
    for (;;) {
        checkCancelled(cancellation);
        const QByteArray a = readChunk(left.fd, first);
        const QByteArray b = readChunk(right.fd, second);
        if (a != b)
            return false;
        if (a.isEmpty())
            return true;
    }
}

bool compareFilesNow(const QString& first, const QString& second,
                     const std::shared_ptr<TransferCancellation>& cancellation)
{
    struct stat a {};
    struct stat b {};
    if (::lstat(FileNameBytes::fromText(first).constData(), &a) != 0)
        throw FileSystemError::fromErrno(errno, first);
    if (::lstat(FileNameBytes::fromText(second).constData(), &b) != 0)
        throw FileSystemError::fromErrno(errno, second);
    const bool firstIsLink = S_ISLNK(a.st_mode);
    const bool secondIsLink = S_ISLNK(b.st_mode);
    if (firstIsLink || secondIsLink) {
        if (firstIsLink != secondIsLink)
            return false;
        return linkDestination(FileNameBytes::fromText(first))
               == linkDestination(FileNameBytes::fromText(second));
    }
    if (!S_ISREG(a.st_mode) || !S_ISREG(b.st_mode))
        throw FileCompareError(FileCompareError::Case::specialFile);
    if (a.st_size != b.st_size)
        return false;
    return contentsAreEqual(first, second, cancellation);
}

FolderCompareResult compareFoldersNow(const QString& leftRoot, const QString& rightRoot,
                                      bool includeHidden,
                                      const FileCompareService::Progress& progress,
                                      const std::shared_ptr<TransferCancellation>& cancellation)
{
    using Kind = CompareDifference::Kind;
    const Snapshot left = snapshot(leftRoot, includeHidden, cancellation);
    checkCancelled(cancellation);
    const Snapshot right = snapshot(rightRoot, includeHidden, cancellation);
    if (left.unreadable.contains(QString()))
        throw FileCompareError(FileCompareError::Case::cannotEnumerate, folderName(leftRoot));
    if (right.unreadable.contains(QString()))
        throw FileCompareError(FileCompareError::Case::cannotEnumerate, folderName(rightRoot));

    const QSet<QString> unreadable = left.unreadable + right.unreadable;
    QSet<QString> allPaths = unreadable;
    for (auto it = left.entries.cbegin(); it != left.entries.cend(); ++it)
        allPaths.insert(it.key());
    for (auto it = right.entries.cbegin(); it != right.entries.cend(); ++it)
        allPaths.insert(it.key());
    QStringList paths(allPaths.cbegin(), allPaths.cend());
    std::sort(paths.begin(), paths.end());

    FolderCompareResult result;
    QStringList skipped;
    const auto isSkipped = [&](const QString& path) {
        return std::any_of(skipped.cbegin(), skipped.cend(),
                           [&](const QString& prefix) { return path.startsWith(prefix); });
    };
    for (const QString& path : std::as_const(paths)) {
        checkCancelled(cancellation);
        if (isSkipped(path))
            continue;
        if (unreadable.contains(path)) {
            result.differences << CompareDifference{path, Kind::unreadable};
            skipped << path + u'/';
            continue;
        }
        const auto leftEntry = left.entries.constFind(path);
        const auto rightEntry = right.entries.constFind(path);
        const bool onLeft = leftEntry != left.entries.cend();
        const bool onRight = rightEntry != right.entries.cend();
        if (!onLeft || !onRight) {
            const Entry& only = onLeft ? *leftEntry : *rightEntry;
            result.differences << CompareDifference{path,
                                                    onLeft ? Kind::onlyInLeft : Kind::onlyInRight};
            if (std::holds_alternative<FolderEntry>(only))
                skipped << path + u'/';
            continue;
        }
        ++result.comparedItemCount;
        const Entry& a = *leftEntry;
        const Entry& b = *rightEntry;
        if (a.index() != b.index()) {
            result.differences << CompareDifference{path, Kind::typeMismatch};
        } else if (const auto* leftFile = std::get_if<FileEntry>(&a)) {
            const auto* rightFile = std::get_if<FileEntry>(&b);
            if (leftFile->size != rightFile->size) {
                result.differences << CompareDifference{path, Kind::contentDiffers};
                continue;
            }
            if (progress)
                progress(path);
            try {
                if (!contentsAreEqual(leftRoot + u'/' + path, rightRoot + u'/' + path,
                                      cancellation))
                    result.differences << CompareDifference{path, Kind::contentDiffers};
            } catch (const FileCompareError&) {
                throw;
            } catch (const std::exception&) {
                result.differences << CompareDifference{path, Kind::unreadable};
            }
        } else if (const auto* leftLink = std::get_if<LinkEntry>(&a)) {
            if (leftLink->destination != std::get<LinkEntry>(b).destination)
                result.differences << CompareDifference{path, Kind::contentDiffers};
        }
    }
    return result;
}

} // namespace

FileCompareService::FileCompareService()
    : m_worker(QStringLiteral("co.quenby.Tessaplume.compare"))
{
}

QFuture<bool> FileCompareService::compareFiles(const QUrl& first, const QUrl& second,
                                               std::shared_ptr<TransferCancellation> cancellation)
{
    return m_worker.async([first, second, cancellation] {
        return compareFilesNow(first.toLocalFile(), second.toLocalFile(), cancellation);
    });
}

QFuture<FolderCompareResult>
FileCompareService::compareFolders(const QUrl& left, const QUrl& right, bool includeHidden,
                                   Progress progress,
                                   std::shared_ptr<TransferCancellation> cancellation)
{
    return m_worker.async([left, right, includeHidden, progress, cancellation] {
        return compareFoldersNow(standardized(left.toLocalFile()),
                                 standardized(right.toLocalFile()), includeHidden, progress,
                                 cancellation);
    });
}
