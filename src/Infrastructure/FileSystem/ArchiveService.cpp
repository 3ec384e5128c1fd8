#include "Infrastructure/FileSystem/ArchiveService.h"

#include "Infrastructure/FileSystem/AtomicCopy.h"

#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/ArchiveError.h"
#include "Infrastructure/FileSystem/ZipCentralDirectory.h"
#include "Infrastructure/FileSystem/ZipWriter.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/NoReplaceRename.h"
#include "Infrastructure/Platform/PosixError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <QtConcurrent>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr int kLastNumberedName = 999;

using ArchivePtr = std::unique_ptr<struct archive, int (*)(struct archive*)>;

// The character type of the calling thread, set for as long as the object lives. The library
// converts entry names by it; file names here are UTF-8 bytes whatever the locale says (as Qt
// reads them), so every job runs with a UTF-8 one.
class ScopedCharacterType {
public:
    explicit ScopedCharacterType(const char* name)
    {
        const locale_t base = ::duplocale(LC_GLOBAL_LOCALE);
        if (!base)
            return;
        m_locale = ::newlocale(LC_CTYPE_MASK, name, base);
        if (!m_locale) {
            ::freelocale(base);
            return;
        }
        m_previous = ::uselocale(m_locale);
    }
    ~ScopedCharacterType()
    {
        if (!m_locale)
            return;
        ::uselocale(m_previous);
        ::freelocale(m_locale);
    }
    ScopedCharacterType(const ScopedCharacterType&) = delete;
    ScopedCharacterType& operator=(const ScopedCharacterType&) = delete;

private:
    locale_t m_locale = locale_t(0);
    locale_t m_previous = locale_t(0);
};

QString standardised(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

QStringList components(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

[[noreturn]] void fail(ArchiveError::Domain domain, struct archive* archive, const QString& what)
{
    const int code = archive && archive_errno(archive) > 0 ? archive_errno(archive) : 1;
    QString reason = archive && archive_error_string(archive)
                         ? QString::fromUtf8(archive_error_string(archive))
                         : QString();
    // The library's text may not say why ("Write failed"); the system's does ("No space left").
    // The library's own codes borrow system numbers (a format it does not recognise is EILSEQ,
    // a wrong call EINVAL), whose system texts would give a reason that has nothing to do with
    // it ("Invalid or incomplete multibyte or wide character" for a tar).
    const bool systemError = code > 1 && code != EILSEQ && code != EINVAL;
    if (systemError) {
        const QString system = QString::fromLocal8Bit(std::strerror(code));
        if (!reason.contains(system, Qt::CaseInsensitive))
            reason = reason.isEmpty() ? system : reason + QStringLiteral(" (") + system + u')';
    }
    throw ArchiveError(domain, code,
                       reason.isEmpty() ? what : what + QStringLiteral(": ") + reason);
}

[[noreturn]] void failUnzip(struct archive* archive, const QString& what)
{
    fail(ArchiveError::Domain::unzip, archive, what);
}

// A path or name for a message; the bytes that are not text show escaped ("\xE9").
QString shown(const QByteArray& bytes)
{
    return FileNameBytes::displayed(FileNameBytes::toText(bytes));
}

[[noreturn]] void failToRead(int error, const QByteArray& path)
{
    throw ArchiveError(ArchiveError::Domain::zip, error, QStringLiteral("cannot read ") + shown(path));
}

QByteArray readLinkTarget(const QByteArray& path)
{
    QByteArray raw(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.constData(), raw.data(), raw.size());
    if (length < 0)
        failToRead(errno, path);
    raw.truncate(length);
    return raw;
}

// The name without its last extension; a hidden name without another dot keeps its dot.
QString stemOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

// The folders being added, outermost first, by device and inode.
using FolderChain = QList<QPair<dev_t, ino_t>>;

// Adds the item at `path` under `name` and, for a folder, everything inside it, walking by names
// as bytes so that every entry is reached whatever its name. Symbolic links are followed, as
// archivers do by default; a link that leads nowhere, to something that is neither a file nor a
// folder, or back into a folder being added (a loop), is stored as the link itself. Anything else
// that cannot be stored (a device, a pipe, a socket) fails the compression by its name: nothing
// is ever left out unseen.
void addItem(ZipWriter& zip, const QByteArray& path, const QByteArray& name, FolderChain& chain)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        failToRead(errno, path);
    }
    if (S_ISLNK(info.st_mode)) {
        struct stat target {};
        if (::stat(path.constData(), &target) == 0
            && (S_ISREG(target.st_mode) || S_ISDIR(target.st_mode))
            && !(S_ISDIR(target.st_mode) && chain.contains({target.st_dev, target.st_ino})))
            info = target;
    }
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode))
        throw ArchiveError(ArchiveError::Domain::zip, ENOTSUP,
                           QStringLiteral("%1 is neither a file, a folder nor a link and cannot "
                                          "be stored in an archive")
                               .arg(shown(path)));
    if (S_ISLNK(info.st_mode))
        zip.addLink(name, info, readLinkTarget(path));
    else if (S_ISREG(info.st_mode))
        zip.addFile(name, info, path);
    if (S_ISDIR(info.st_mode)) {
        zip.addFolder(name, info);
        QList<QByteArray> children;
        try {
            children = DirectoryEntries::names(path);
        } catch (const PosixError& error) {
            failToRead(error.errorNumber(), path);
        }
        std::sort(children.begin(), children.end());
        chain.append({info.st_dev, info.st_ino});
        for (const QByteArray& child : std::as_const(children))
            addItem(zip, DirectoryEntries::join(path, child), name + '/' + child, chain);
        chain.removeLast();
    }
}

QUrl compressNow(const QList<QUrl>& sources, const QUrl& folder)
{
    const QString base = sources.size() == 1
                             ? stemOf(QFileInfo(standardised(sources.first())).fileName())
                             : L10n::text("filelist.compress.archive_name");
    const QString folderPath = standardised(folder);
    QStringList paths;
    for (const QUrl& source : sources)
        paths << standardised(source);
    const QString workingDir = ArchiveService::commonAncestorDirectory(sources)
                                   .value_or(QUrl::fromLocalFile(folderPath))
                                   .toLocalFile();

    AtomicCopy::TemporaryClaim claim(QDir(folderPath).filePath(QStringLiteral("archive")));
    const QString& temporary = claim.path();
    // Errors name the archive as the user will look for it, not its hidden temporary.
    const QString shownArchive =
        ArchiveService::uniqueDestinationURL(folder, base, QStringLiteral("zip"))
            .value_or(QUrl::fromLocalFile(QDir(folderPath).filePath(base + QStringLiteral(".zip"))))
            .toLocalFile();
    const int fd = ::open(FileNameBytes::fromText(temporary).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        throw ArchiveError(ArchiveError::Domain::zip, error,
                           QStringLiteral("cannot create the archive ") + shownArchive
                               + QStringLiteral(": ")
                               + QString::fromLocal8Bit(std::strerror(error)));
    }
    auto discard = [&] { ::unlink(FileNameBytes::fromText(temporary).constData()); };
    bool open = true;
    try {
        claim.lock();
        {
            ZipWriter zip(fd, shownArchive);
            for (const QString& path : paths) {
                // An absolute name is stored without its leading "/".
                const QString name = ArchiveService::relativePath(QUrl::fromLocalFile(path),
                                                                  QUrl::fromLocalFile(workingDir))
                                         .value_or(path.mid(1));
                FolderChain chain;
                addItem(zip, FileNameBytes::fromText(path), FileNameBytes::fromText(name), chain);
            }
            zip.finish();
        }
        // A file system may report a full disk only when the file is closed.
        open = false;
        if (::close(fd) != 0) {
            const int error = errno;
            throw ArchiveError(ArchiveError::Domain::zip, error,
                               QStringLiteral("cannot write the archive ") + shownArchive
                                   + QStringLiteral(": ")
                                   + QString::fromLocal8Bit(std::strerror(error)));
        }
    } catch (...) {
        if (open)
            ::close(fd);
        discard();
        throw;
    }

    const std::optional<QUrl> output =
        ArchiveService::uniqueDestinationURL(folder, base, QStringLiteral("zip"));
    if (!output) {
        discard();
        throw ArchiveError(ArchiveError::Domain::zip, EEXIST,
                           QStringLiteral("no free archive name for ") + base);
    }
    if (const int error = NoReplaceRename::rename(temporary, output->toLocalFile())) {
        discard();
        throw ArchiveError(ArchiveError::Domain::zip, error,
                           QStringLiteral("cannot name the archive ") + output->toLocalFile());
    }
    return *output;
}

// An entry name that stays inside the expansion folder: relative, no "..", not empty. Only "/"
// separates: a backslash from an archive made on Windows has become one already (see
// StoredNames), and any other is an ordinary character of a Linux name.
bool isSafeEntryName(const QByteArray& name)
{
    if (name.isEmpty() || name.startsWith('/'))
        return false;
    for (const QByteArray& component : name.split('/')) {
        if (component == "..")
            return false;
    }
    return true;
}

// The entry's name (or its hard link's target) as the archive stores it: bytes, which need not
// be valid text, so that the expanded item gets exactly that name. Empty when the library could
// not read it (a name marked as UTF-8 that is not).
QByteArray entryName(struct archive_entry* entry, bool hardlink)
{
    const char* raw = hardlink ? archive_entry_hardlink(entry) : archive_entry_pathname(entry);
    if (raw)
        return QByteArray(raw);
    const char* utf8 =
        hardlink ? archive_entry_hardlink_utf8(entry) : archive_entry_pathname_utf8(entry);
    return utf8 ? QByteArray(utf8) : QByteArray();
}

ArchivePtr openForReading(const QString& archivePath)
{
    ArchivePtr zip(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(zip.get());
    if (archive_read_open_filename(zip.get(), FileNameBytes::fromText(archivePath).constData(), 1 << 16)
        != ARCHIVE_OK)
        failUnzip(zip.get(), QStringLiteral("cannot open ") + archivePath);
    return zip;
}

// The process's file-creation mask, read without changing it (umask() would, for every thread).
mode_t creationMask()
{
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("Umask:"))
                    return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
            }
        }
        return mode_t(022);
    }();
    return mask;
}

// Whether a header read gave an entry; a warning (a name the library could not convert) still
// does.
bool hasEntry(int status)
{
    return status == ARCHIVE_OK || status == ARCHIVE_WARN;
}

// The entries' names as their archivers meant them. The library takes every backslash of a name
// without a slash for a separator, whoever made the archive, so that "a\\b.txt" from Linux would
// come out as a folder "a" (and "notes\\" as a folder); the central directory says which system
// made each entry: only on MS-DOS and Windows is a backslash a separator.
class StoredNames {
public:
    explicit StoredNames(const QString& archivePath)
    {
        const std::optional<QList<ZipCentralDirectory::Record>> records =
            ZipCentralDirectory::read(archivePath);
        if (!records)
            return;
        for (const ZipCentralDirectory::Record& record : *records)
            m_byLibraryName[libraryForm(record.name)].append(record);
    }

    // The name of `entry`, just read; where the library made a separator of a backslash that is
    // none, the stored name, with the type the entry's mode gives.
    QByteArray nameOf(struct archive_entry* entry)
    {
        const QByteArray read = entryName(entry, false);
        const auto records = m_byLibraryName.find(read);
        if (records == m_byLibraryName.end() || records->isEmpty())
            return read;
        // Entries of one name come in the order the directory lists them.
        const ZipCentralDirectory::Record record = records->takeFirst();
        if (ZipCentralDirectory::isWindowsHost(record.host)) {
            QByteArray name = read;
            return name.replace('\\', '/');
        }
        if (record.name != read) {
            const quint32 type = record.unixMode() & S_IFMT;
            // A name ending in a backslash reads as a folder's, and the library then gives none
            // of the file's data: refused rather than expanded empty.
            if (archive_entry_filetype(entry) == AE_IFDIR && type != AE_IFDIR)
                throw ArchiveError(ArchiveError::Domain::unzip, ENOTSUP,
                                   QStringLiteral("the file \"%1\" cannot be expanded: the archive "
                                                  "library reads its name as a folder's")
                                       .arg(shown(record.name)));
            archive_entry_set_filetype(entry, type ? type : AE_IFREG);
        }
        return record.name;
    }

private:
    static QByteArray libraryForm(const QByteArray& stored)
    {
        if (stored.contains('/'))
            return stored;
        QByteArray name = stored;
        return name.replace('\\', '/');
    }

    QHash<QByteArray, QList<ZipCentralDirectory::Record>> m_byLibraryName;
};

// The entry's name; an entry that would leave the destination folder, or whose name cannot be
// read, stops the expansion.
QByteArray checkedEntryName(struct archive_entry* entry, StoredNames& names)
{
    const QByteArray name = names.nameOf(entry);
    if (name.isEmpty())
        throw ArchiveError(ArchiveError::Domain::unzip, EILSEQ,
                           QStringLiteral("an entry's name cannot be read: it is marked as UTF-8 "
                                          "text but is not"));
    if (!isSafeEntryName(name))
        throw ArchiveError(ArchiveError::Domain::unzip, EPERM,
                           QStringLiteral("an entry would leave the folder: ") + shown(name));
    return name;
}

// One entry as the first pass sees it.
struct EntryOutline {
    QByteArray name;
    bool isFolder = false;
};

// What the first pass learns: the entries, and the bytes the archive says they expand to (none
// when an entry does not say).
struct ArchiveOutline {
    QList<EntryOutline> entries;
    std::optional<qint64> declaredBytes = 0;
};

// The first pass: the entry names, checked, and counted against the limit before anything is
// written.
ArchiveOutline outlineOf(const QString& archivePath, qsizetype maximumEntries)
{
    const ArchivePtr zip = openForReading(archivePath);
    StoredNames names(archivePath);
    ArchiveOutline outline;
    struct archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while (hasEntry(status = archive_read_next_header(zip.get(), &entry))) {
        const QByteArray name = checkedEntryName(entry, names);
        if (outline.entries.size() == maximumEntries)
            throw ArchiveError::limitReached(ArchiveError::Limit::entryCount,
                                             QStringLiteral("the archive holds more than %1 items")
                                                 .arg(maximumEntries));
        outline.entries.append({name, archive_entry_filetype(entry) == AE_IFDIR});
        if (outline.declaredBytes && archive_entry_size_is_set(entry))
            *outline.declaredBytes += std::max<qint64>(archive_entry_size(entry), 0);
        else if (archive_entry_filetype(entry) == AE_IFREG)
            outline.declaredBytes.reset();
        archive_read_data_skip(zip.get());
    }
    if (status != ARCHIVE_EOF)
        failUnzip(zip.get(), QStringLiteral("the archive is damaged"));
    return outline;
}

std::optional<qint64> freeBytesAt(const QString& folder)
{
    struct statvfs info {};
    if (::statvfs(FileNameBytes::fromText(folder).constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

bool isDense(qint64 expandedBytes, qint64 archiveBytes)
{
    return expandedBytes > ArchiveService::kRatioFreeBytes
           && expandedBytes / std::max<qint64>(archiveBytes, 1)
                  > ArchiveService::kMaximumCompressionRatio;
}

[[noreturn]] void failExpandedSize()
{
    throw ArchiveError::limitReached(
        ArchiveError::Limit::expandedSize,
        QStringLiteral("the expanded items would take more than %1, the most an archive may expand to")
            .arg(DataSizeText::format(ArchiveService::kMaximumExpandedBytes)));
}

// Stops an expansion that writes far more than the archive could reasonably hold, or, once the
// user accepted a dense archive, more than it declared.
class WrittenBytesLimit {
public:
    WrittenBytesLimit(qint64 archiveSize, std::optional<qint64> accepted)
        : m_archiveSize(std::max<qint64>(archiveSize, 1))
        , m_accepted(accepted)
    {
    }

    void add(qint64 bytes)
    {
        m_written += bytes;
        if (m_written > ArchiveService::kMaximumExpandedBytes)
            failExpandedSize();
        if (m_accepted && m_written > *m_accepted)
            throw ArchiveError::limitReached(
                ArchiveError::Limit::expandedSize,
                QStringLiteral("the archive writes more than the %1 it declared")
                    .arg(DataSizeText::format(*m_accepted)));
        // The archive's declarations lied or were missing: no going on.
        if (!m_accepted && isDense(m_written, m_archiveSize))
            throw ArchiveError::denseArchive(m_archiveSize, m_written, false);
    }

private:
    qint64 m_archiveSize;
    std::optional<qint64> m_accepted;
    qint64 m_written = 0;
};

// Where an entry goes below the expansion folder; a folder of the archive's own name that holds
// every entry is left out, so "Recipes.zip" of "Recipes/..." gives "Recipes/...", not
// "Recipes/Recipes/...".
QByteArray strippedName(const QByteArray& name, const QByteArray& commonFolder)
{
    if (commonFolder.isEmpty())
        return name;
    return name.mid(commonFolder.size() + 1);
}

// The folder named `stem` when every entry lies in it; empty otherwise. An entry named exactly
// `stem` counts only when it is that folder: a lone file of the archive's own name ("notes" in
// "notes.zip") is an item to expand, not a folder to leave out.
QByteArray commonFolderNamed(const QList<EntryOutline>& entries, const QByteArray& stem)
{
    if (entries.isEmpty())
        return {};
    for (const EntryOutline& entry : entries) {
        const bool isTheFolder = entry.name == stem && entry.isFolder;
        if (!isTheFolder && !entry.name.startsWith(stem + '/'))
            return {};
    }
    return stem;
}

// `name` with the components that name no item ("", ".") left out, as the library would write it.
QByteArray normalised(const QByteArray& name)
{
    QList<QByteArray> kept;
    for (const QByteArray& component : name.split('/')) {
        if (!component.isEmpty() && component != ".")
            kept.append(component);
    }
    return kept.join('/');
}

// "<stem> (<n>).<ext>" for the last component of `path`, as a copy names the second of a name.
QByteArray numberedName(const QByteArray& path, int n)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = path.left(slash + 1);
    const QByteArray name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray number = " (" + QByteArray::number(n) + ')';
    return dot <= 0 ? folder + name + number : folder + name.left(dot) + number + name.mid(dot);
}

[[noreturn]] void failClash(const QByteArray& first, const QByteArray& second)
{
    throw ArchiveError(ArchiveError::Domain::unzip, EEXIST,
                       QStringLiteral("the entries \"%1\" and \"%2\" need one name for a file and a "
                                      "folder")
                           .arg(shown(first), shown(second)));
}

// What the expansion has placed so far, by path below its folder, so that no entry replaces
// another: a second file of a name goes beside the first under a free name, as a copy does; a
// file and a folder of one name fail the expansion by both entries' names. The folder on disk is
// asked too, where a file system that ignores case holds two names as one.
class PlacedItems {
public:
    explicit PlacedItems(QByteArray prefix)
        : m_prefix(std::move(prefix))
    {
    }

    // Where the entry `archiveName`, meant for `path`, goes.
    QByteArray place(const QByteArray& path, bool isFolder, const QByteArray& archiveName)
    {
        for (qsizetype slash = path.indexOf('/'); slash >= 0; slash = path.indexOf('/', slash + 1))
            claim(path.left(slash), true, archiveName);
        const auto placed = m_items.constFind(path);
        if (placed == m_items.cend() && (isFolder || isFree(path))) {
            m_items.insert(path, {isFolder, archiveName});
            return path;
        }
        if (placed != m_items.cend() && (isFolder || placed->isFolder)) {
            if (isFolder && placed->isFolder)
                return path;
            failClash(placed->archiveName, archiveName);
        }
        int& n = m_lastNumber[path];
        QByteArray free;
        do
            free = numberedName(path, n = std::max(n, 1) + 1);
        while (m_items.contains(free) || !isFree(free));
        m_items.insert(free, {false, archiveName});
        AppLog::notice(LogCategory::transfer,
                       QStringLiteral("expand: a second entry named %1 was expanded as %2")
                           .arg(shown(archiveName), shown(free)));
        return free;
    }

private:
    struct Item {
        bool isFolder = false;
        QByteArray archiveName;
    };

    void claim(const QByteArray& folder, bool isFolder, const QByteArray& archiveName)
    {
        const auto placed = m_items.constFind(folder);
        if (placed == m_items.cend())
            m_items.insert(folder, {isFolder, archiveName});
        else if (!placed->isFolder)
            failClash(placed->archiveName, archiveName);
    }

    bool isFree(const QByteArray& path) const
    {
        struct stat info {};
        return ::lstat((m_prefix + path).constData(), &info) != 0;
    }

    QByteArray m_prefix;
    QHash<QByteArray, Item> m_items;
    QHash<QByteArray, int> m_lastNumber;
};

void extractInto(const QString& archivePath, const QString& destination, const QString& stem,
                 bool denseAccepted, qsizetype maximumEntries)
{
    const ArchiveOutline outline = outlineOf(archivePath, maximumEntries);
    const std::optional<struct stat> archiveInfo = FileStatus::followed(archivePath);
    const qint64 archiveSize = archiveInfo ? qint64(archiveInfo->st_size) : 0;
    const std::optional<qint64> available = freeBytesAt(destination);
    const bool fits = outline.declaredBytes && available && *outline.declaredBytes <= *available;
    if (outline.declaredBytes && *outline.declaredBytes > ArchiveService::kMaximumExpandedBytes)
        failExpandedSize();
    if (outline.declaredBytes && isDense(*outline.declaredBytes, archiveSize)) {
        if (!denseAccepted)
            throw ArchiveError::denseArchive(archiveSize, *outline.declaredBytes, fits);
        // Accepted while it fitted; the free space may have gone since.
        if (!fits)
            throw ArchiveError::limitReached(
                ArchiveError::Limit::expandedSize,
                QStringLiteral("the archive expands to %1, more than the free space there")
                    .arg(DataSizeText::format(*outline.declaredBytes)));
    }
    const QByteArray commonFolder = commonFolderNamed(outline.entries, FileNameBytes::fromText(stem));
    const ArchivePtr zip = openForReading(archivePath);
    ArchivePtr disk(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(disk.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM
                                                   | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                   | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    WrittenBytesLimit limit(archiveSize, denseAccepted ? outline.declaredBytes : std::nullopt);
    // Entries are written under the folder's absolute path, so absolute entry names are refused
    // by name below instead of by the library; the resolved path keeps the library's check for
    // links from tripping over a linked ancestor of the folder itself.
    const QByteArray prefix = FileNameBytes::fromText(FileStatus::canonical(destination)) + '/';
    const mode_t allowed = 0777 & ~creationMask();
    StoredNames names(archivePath);
    PlacedItems placedItems(prefix);
    struct archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while (hasEntry(status = archive_read_next_header(zip.get(), &entry))) {
        const QByteArray name = checkedEntryName(entry, names);
        const QByteArray wanted = normalised(strippedName(name, commonFolder));
        if (wanted.isEmpty()) {
            archive_read_data_skip(zip.get());
            continue;
        }
        const QByteArray placed =
            placedItems.place(wanted, archive_entry_filetype(entry) == AE_IFDIR, name);
        archive_entry_copy_pathname(entry, (prefix + placed).constData());
        if (archive_entry_hardlink(entry) || archive_entry_hardlink_utf8(entry)) {
            const QByteArray target = entryName(entry, true);
            if (!isSafeEntryName(target))
                throw ArchiveError(ArchiveError::Domain::unzip, EPERM,
                                   QStringLiteral("a link would leave the folder: ")
                                       + shown(target));
            archive_entry_copy_hardlink(entry,
                                        (prefix + strippedName(target, commonFolder)).constData());
        }
        // Never set-id bits from an archive, and nothing the user's mask withholds (no
        // world-writable items), as other archivers do.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & allowed);
        if (archive_write_header(disk.get(), entry) < ARCHIVE_WARN)
            failUnzip(disk.get(), QStringLiteral("cannot write ") + shown(name));
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int dataStatus = ARCHIVE_OK;
        while ((dataStatus = archive_read_data_block(zip.get(), &block, &size, &offset))
               == ARCHIVE_OK) {
            limit.add(qint64(size));
            if (archive_write_data_block(disk.get(), block, size, offset) < ARCHIVE_OK)
                failUnzip(disk.get(), QStringLiteral("cannot write ") + shown(name));
        }
        if (dataStatus != ARCHIVE_EOF)
            failUnzip(zip.get(), QStringLiteral("cannot read ") + shown(name));
        if (archive_write_finish_entry(disk.get()) < ARCHIVE_WARN)
            failUnzip(disk.get(), QStringLiteral("cannot write ") + shown(name));
    }
    if (status != ARCHIVE_EOF)
        failUnzip(zip.get(), QStringLiteral("the archive is damaged"));
    if (archive_write_close(disk.get()) != ARCHIVE_OK)
        failUnzip(disk.get(), QStringLiteral("cannot finish ") + destination);
}

QUrl expandNow(const QUrl& archive, bool denseAccepted, qsizetype maximumEntries)
{
    const ScopedCharacterType utf8("C.UTF-8");
    const QString archivePath = standardised(archive);
    const QFileInfo info(archivePath);
    const QString parent = info.path();
    const QString stem = stemOf(info.fileName());
    // The folder is made here, exclusively: a name taken meanwhile moves on to the next one,
    // and nothing that existed before is ever written into.
    for (int n = 1; n <= kLastNumberedName; ++n) {
        const QString name = n == 1 ? stem : stem + QLatin1Char(' ') + QString::number(n);
        const QString destination = QDir(parent).filePath(name);
        if (::mkdir(FileNameBytes::fromText(destination).constData(), 0777) != 0) {
            if (errno == EEXIST)
                continue;
            throw ArchiveError(ArchiveError::Domain::unzip, errno,
                               QStringLiteral("cannot create ") + destination);
        }
        try {
            extractInto(archivePath, destination, stem, denseAccepted, maximumEntries);
        } catch (...) {
            AtomicCopy::removeItem(destination);
            throw;
        }
        return QUrl::fromLocalFile(destination);
    }
    throw ArchiveError(ArchiveError::Domain::unzip, EEXIST,
                       QStringLiteral("no free folder name for ") + stem);
}

template <typename Work> QFuture<QUrl> runOnPool(Work work)
{
    return QtConcurrent::run(BlockingWorkPool::instance(), [work](QPromise<QUrl>& promise) {
        try {
            promise.addResult(work());
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

} // namespace

namespace ArchiveService {

QFuture<QUrl> compress(const QList<QUrl>& sources, const QUrl& folder)
{
    if (sources.isEmpty())
        return QtFuture::makeReadyFuture(QUrl());
    return runOnPool([sources, folder] { return compressNow(sources, folder); });
}

QFuture<QUrl> expand(const QUrl& archive, bool denseAccepted, qsizetype maximumEntries)
{
    return runOnPool([archive, denseAccepted, maximumEntries] {
        return expandNow(archive, denseAccepted, maximumEntries);
    });
}

std::optional<QUrl> commonAncestorDirectory(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return std::nullopt;
    QStringList common = components(QFileInfo(standardised(urls.first())).path());
    for (qsizetype i = 1; i < urls.size(); ++i) {
        const QStringList other = components(QFileInfo(standardised(urls[i])).path());
        qsizetype shared = 0;
        while (shared < common.size() && shared < other.size() && common[shared] == other[shared])
            ++shared;
        common = common.mid(0, shared);
    }
    // The path components of "/a" are "/" and "a": one component below the root is enough.
    if (common.size() + 1 < 2)
        return std::nullopt;
    return QUrl::fromLocalFile(QLatin1Char('/') + common.join(QLatin1Char('/')));
}

std::optional<QString> relativePath(const QUrl& url, const QUrl& base)
{
    const QStringList path = components(standardised(url));
    const QStringList basePath = components(standardised(base));
    if (path.size() <= basePath.size() || path.mid(0, basePath.size()) != basePath)
        return std::nullopt;
    return path.mid(basePath.size()).join(QLatin1Char('/'));
}

std::optional<QUrl> uniqueDestinationURL(const QUrl& folder, const QString& baseName,
                                         const std::optional<QString>& ext)
{
    const QString suffix = ext ? QLatin1Char('.') + *ext : QString();
    const QDir dir(folder.toLocalFile());
    for (int n = 1; n <= kLastNumberedName; ++n) {
        const QString name =
            (n == 1 ? baseName : baseName + QLatin1Char(' ') + QString::number(n)) + suffix;
        if (!FileStatus::exists(dir.filePath(name)))
            return QUrl::fromLocalFile(dir.filePath(name));
    }
    return std::nullopt;
}

} // namespace ArchiveService
