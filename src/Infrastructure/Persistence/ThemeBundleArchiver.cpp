/*
 * Packs a theme's JSON and pictures into a ZIP bundle, and unpacks such a bundle into a folder.
 * Export reads all its input into memory, writes a hidden staging file beside the target and
 * renames it over the target. Import unpacks the known entry names under size and count limits,
 * then judges the manifest, then the theme, and last each picture, which gets a new name. A bad
 * manifest or theme fails the import, whereas a bad picture only clears its setting. The public
 * calls queue static workers that work from their arguments alone.
 */
#include "Infrastructure/Persistence/ThemeBundleArchiver.h"

#include "Domain/Models/FileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/JsonDecodingError.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/ImageConversion/ImageSourceReader.h"
#include "Infrastructure/Logging/AppLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

using ArchivePtr = std::unique_ptr<struct archive, int (*)(struct archive*)>;
using EntryPtr = std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)>;
using Error = ThemeBundleArchiver::ArchiveError;

const QString imagesPrefix = QStringLiteral("images/");

QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Being noreturn, it can end a switch case or a branch without a break or return after it.
[[noreturn]] void invalid(const QString& detail)
{
    throw Error(Error::Case::invalidBundle, detail);
}

// Prefers the UTF-8 name and falls back to the raw bytes in the local encoding. An entry with no
// name yields an empty path, which destinationFor ignores.
QString entryPath(struct archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(entry);
    return raw ? QString::fromLocal8Bit(raw) : QString();
}

// Where an entry goes in the extraction folder, or nothing for an entry the reader ignores.
// Only these exact paths count: "manifest.json", "theme.json", "images/<single name>".
std::optional<QString> destinationFor(const QString& path, const QString& extractionDir)
{
    if (path == u"manifest.json" || path == u"theme.json")
        return extractionDir + QLatin1Char('/') + path;
    if (!path.startsWith(imagesPrefix))
        return std::nullopt;
    // What follows the prefix must be one plain name, so nothing lands outside the images folder:
    // "images/a.png" is kept, "images/sub/a.png" and "images/.." are ignored.
    const QString name = path.mid(imagesPrefix.size());
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == u"." || name == u"..")
        return std::nullopt;
    return extractionDir + QStringLiteral("/images/") + name;
}

// Unpacks the current entry's data into `destination`, a file this reader creates itself,
// counting what is really written against the limits.
void unpackEntry(struct archive* zip, const QString& destination, const QString& path,
                 const ThemeBundleArchiver::Limits& limits, qint64& totalBytes)
{
    // NewOnly refuses an existing file, so an earlier one goes first. When a bundle holds the same
    // path twice, the later entry therefore wins, and a link at this place is removed rather than
    // written through.
    QFile::remove(destination);
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw FileSystemError(FileSystemError::Case::other, destination);
    char buffer[16384];
    qint64 written = 0;
    for (;;) {
        const la_ssize_t count = archive_read_data(zip, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0)
            invalid(QStringLiteral("damaged entry: ") + path);
        // Both counters rise before the write, so a chunk that crosses a limit is not stored. With
        // an entry limit of 20000 bytes, the first 16384 pass, and the next full chunk brings
        // 32768 and throws. totalBytes belongs to the caller and runs on across entries.
        written += count;
        totalBytes += count;
        if (written > limits.maxEntryBytes)
            invalid(QStringLiteral("entry too large: ") + path);
        if (totalBytes > limits.maxTotalBytes)
            invalid(QStringLiteral("bundle too large"));
        if (out.write(buffer, count) != count)
            throw FileSystemError(FileSystemError::Case::other, destination);
    }
    if (!out.flush())
        throw FileSystemError(FileSystemError::Case::other, destination);
}

bool decodesAsImage(const QString& path)
{
    // A small decode is enough to prove the data is a picture; the reader's allocation limit
    // keeps a hostile header from claiming a huge buffer.
    return !ImageSourceReader::decoded(path, 64).isNull();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(FileSystemError::Case::notFound, path);
    return file.readAll();
}

void addEntry(struct archive* zip, const QString& path, const QByteArray& data, bool folder)
{
    EntryPtr entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), path.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry.get(), folder ? 0755 : 0644);
    archive_entry_set_size(entry.get(), folder ? 0 : data.size());
    archive_entry_set_mtime(entry.get(), QDateTime::currentSecsSinceEpoch(), 0);
    // libarchive's codes get more negative with severity, so a warning passes while failed and
    // fatal throw. Folders stop after the header.
    if (archive_write_header(zip, entry.get()) < ARCHIVE_WARN
        || (!folder && archive_write_data(zip, data.constData(), size_t(data.size())) < 0))
        throw FileSystemError(FileSystemError::Case::other,
                              QString::fromUtf8(archive_error_string(zip)));
}

} // namespace

ThemeBundleArchiver::ArchiveError::ArchiveError(Case errorCase, QString detail)
    : m_case(errorCase)
    , m_detail(std::move(detail))
{
}

QString ThemeBundleArchiver::ArchiveError::localizationKey() const
{
    switch (m_case) {
    case Case::invalidBundle:
        return QStringLiteral("settings.theme.error.invalid_bundle");
    case Case::unsupportedVersion:
        return QStringLiteral("settings.theme.error.unsupported_version");
    case Case::exportFailed:
        return QStringLiteral("settings.theme.error.export_failed");
    }
    return {};
}

QString ThemeBundleArchiver::ArchiveError::description() const
{
    // Indexed by the enum's value, so the names must stand in the order in which Case declares
    // them. A detail is added in brackets, as in "invalidBundle (bundle too large)".
    static const char* names[] = {"invalidBundle", "unsupportedVersion", "exportFailed"};
    const QString name = QString::fromLatin1(names[int(m_case)]);
    return m_detail.isEmpty() ? name : name + QStringLiteral(" (") + m_detail + QLatin1Char(')');
}

const QSet<QString>& ThemeBundleArchiver::allowedImageExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("gif"),
        QStringLiteral("bmp"),  QStringLiteral("tiff"), QStringLiteral("webp"),
    };
    return extensions;
}

ThemeBundleArchiver::ThemeBundleArchiver()
    : m_queue(QStringLiteral("co.quenby.Tessaplume.themeBundleArchiver"))
{
}

QFuture<void> ThemeBundleArchiver::writeBundle(ExportRequest request)
{
    return m_queue.async([request = std::move(request)] { writeBundleNow(request); });
}

QFuture<ThemeBundleArchiver::ImportResult>
ThemeBundleArchiver::readBundle(const QString& bundlePath, const QString& extractionDir)
{
    return m_queue.async(
        [bundlePath, extractionDir] { return readBundleNow(bundlePath, extractionDir); });
}

void ThemeBundleArchiver::writeBundleNow(const ExportRequest& request)
{
    if (!QFileInfo(request.themeJSONPath).isFile())
        throw Error(Error::Case::exportFailed, QStringLiteral("no theme file"));
    // The bytes read here go into the bundle unchanged; the parsed settings serve only to find the
    // picture names.
    const QByteArray themeJSON = readAll(request.themeJSONPath);
    const ThemeSettings settings = ThemeSettings::fromJson(themeJSON);

    QList<std::pair<QString, QByteArray>> images;
    for (const QString& key : ThemeSettings::imageKeys()) {
        const QString name = settings.images.value(key);
        if (name.isEmpty())
            continue;
        if (!ThemeSettings::isStoreImageName(key, name)) {
            AppLog::notice(LogCategory::general,
                           QStringLiteral("Theme export: ignoring picture name for ") + key);
            continue;
        }
        const QString source = request.themeImagesDir + QLatin1Char('/') + name;
        // A picture missing on disk is left out although theme.json still names it; on import, its
        // key is then cleared.
        if (QFileInfo(source).isFile())
            images.append({imagesPrefix + name, readAll(source)});
    }

    ThemeBundleManifest manifest;
    manifest.themeName = request.themeName;
    manifest.appVersion = request.appVersion;
    manifest.appBuild = request.appBuild;
    manifest.createdAt = request.createdAt;

    const QString folder = QFileInfo(request.destinationPath).absolutePath();
    // The staging file sits in the target's own folder because rename cannot cross file systems.
    // Its random name keeps parallel exports apart.
    const QString staging =
        folder + QStringLiteral("/.") + newUuidText() + QStringLiteral(".tptmp");
    // The place the user chose is reached by its bytes, whatever its name.
    const QByteArray stagingName = FileNameBytes::fromText(staging);
    // The archive object lives inside the try block, so on a throw it is freed, and its file
    // closed, before the handler deletes the staging file.
    try {
        ArchivePtr zip(archive_write_new(), archive_write_free);
        // Not every libarchive failure carries a system errno; a number that is not positive is
        // reported as EIO.
        if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK
            || archive_write_zip_set_compression_deflate(zip.get()) != ARCHIVE_OK
            || archive_write_open_filename(zip.get(), stagingName.constData()) != ARCHIVE_OK)
            throw FileSystemError::fromErrno(archive_errno(zip.get()) > 0 ? archive_errno(zip.get())
                                                                          : EIO,
                                             staging);
        addEntry(zip.get(), QStringLiteral("manifest.json"), manifest.toJson(), false);
        addEntry(zip.get(), QStringLiteral("theme.json"), themeJSON, false);
        if (!images.isEmpty())
            addEntry(zip.get(), imagesPrefix, {}, true);
        for (const auto& [path, data] : images)
            addEntry(zip.get(), path, data, false);
        // Closing writes the ZIP's central directory, so it is done here, where the result can be
        // checked; the deleter would drop an error.
        if (archive_write_close(zip.get()) != ARCHIVE_OK)
            throw FileSystemError(FileSystemError::Case::other, staging);
        // One atomic step replaces an earlier file, so the target is never half-written.
        if (std::rename(stagingName.constData(),
                        FileNameBytes::fromText(request.destinationPath).constData())
            != 0)
            throw FileSystemError::fromErrno(errno, request.destinationPath);
    } catch (...) {
        ::unlink(stagingName.constData());
        throw;
    }
}

ThemeBundleArchiver::ImportResult ThemeBundleArchiver::readBundleNow(const QString& bundlePath,
                                                                     const QString& extractionDir)
{
    return readBundleNow(bundlePath, extractionDir, Limits());
}

ThemeBundleArchiver::ImportResult ThemeBundleArchiver::readBundleNow(const QString& bundlePath,
                                                                     const QString& extractionDir,
                                                                     const Limits& limits)
{
    // Only the ZIP reader is registered, so other archive formats are not recognised. The file is
    // read in blocks of 1 << 16, that is 65536 bytes.
    ArchivePtr zip(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(zip.get());
    if (archive_read_open_filename(zip.get(), FileNameBytes::fromText(bundlePath).constData(),
                                   1 << 16)
        != ARCHIVE_OK)
        invalid(QStringLiteral("not an archive"));
    // Made before the loop because unpackEntry creates files but not folders; this also creates
    // the extraction folder itself. A later throw leaves the files unpacked so far where they are.
    const QString imagesDir = extractionDir + QStringLiteral("/images");
    if (!QDir().mkpath(imagesDir))
        throw FileSystemError(FileSystemError::Case::other, imagesDir);

    QMap<QString, QString> extractedImages;
    bool hasManifest = false;
    bool hasTheme = false;
    int entries = 0;
    qint64 totalBytes = 0;
    struct archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK) {
        // Counts each header, even of entries skipped below: with a limit of 3, the third entry
        // passes and the fourth throws.
        if (++entries > limits.maxEntries)
            invalid(QStringLiteral("too many entries"));
        const QString path = entryPath(entry);
        // Plain files only: no folders, symbolic or hard links.
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry)
            || archive_entry_symlink(entry))
            continue;
        // An early refusal from the declared size, applied before the name is judged. That size
        // may be absent or wrong, which is why unpackEntry counts the real bytes too.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.maxEntryBytes)
            invalid(QStringLiteral("entry too large: ") + path);
        const auto destination = destinationFor(path, extractionDir);
        if (!destination)
            continue;
        unpackEntry(zip.get(), *destination, path, limits, totalBytes);
        // destinationFor lets through just three shapes of path, so what is neither JSON file is a
        // picture. It is keyed by its bare file name, the form looked up further down.
        if (path == u"manifest.json")
            hasManifest = true;
        else if (path == u"theme.json")
            hasTheme = true;
        else
            extractedImages.insert(QFileInfo(*destination).fileName(), *destination);
    }
    // The loop ends on anything but ARCHIVE_OK, even a warning; only a regular end of the archive
    // is accepted.
    if (status != ARCHIVE_EOF)
        invalid(QStringLiteral("damaged archive"));
    if (!hasManifest || !hasTheme)
        invalid(QStringLiteral("manifest.json or theme.json missing"));

    ImportResult result;
    try {
        result.manifest =
            ThemeBundleManifest::fromJson(readAll(extractionDir + QStringLiteral("/manifest.json")));
    } catch (const JsonDecodingError& error) {
        invalid(QStringLiteral("manifest: ") + error.description());
    }
    // Judged before theme.json is decoded, so a bundle in an unsupported format is reported by its
    // version and not as a broken theme.
    switch (result.manifest.formatSupport()) {
    case ThemeBundleManifest::FormatSupport::supported:
        break;
    case ThemeBundleManifest::FormatSupport::invalid:
        invalid(QStringLiteral("format version"));
    case ThemeBundleManifest::FormatSupport::unsupported:
        throw Error(Error::Case::unsupportedVersion,
                    QString::number(result.manifest.formatVersion));
    }
    ThemeSettings settings;
    try {
        settings = ThemeSettings::fromJson(readAll(extractionDir + QStringLiteral("/theme.json")));
    } catch (const JsonDecodingError& error) {
        invalid(QStringLiteral("theme: ") + error.description());
    }
    if (!settings.hasAllRequiredKeys())
        invalid(QStringLiteral("theme settings incomplete"));

    for (const QString& key : ThemeSettings::imageKeys()) {
        const QString value = settings.images.value(key);
        if (value.isEmpty()) {
            settings.images.insert(key, QString());
            continue;
        }
        // Only the last path component counts: "old/Forest.PNG" looks up "Forest.PNG" and yields
        // the extension "png".
        const QString name = QFileInfo(value).fileName();
        const QString extension = QFileInfo(name).suffix().toLower();
        const QString extracted = extractedImages.value(name);
        const bool accepted = allowedImageExtensions().contains(extension) && !extracted.isEmpty()
                              && QFileInfo(extracted).isFile() && decodesAsImage(extracted);
        if (!accepted) {
            settings.images.insert(key, QString());
            AppLog::notice(LogCategory::general, QStringLiteral("Theme import: dropping image for ")
                                                     + key
                                                     + QStringLiteral(" (missing or disallowed "
                                                                      "extension)"));
            continue;
        }
        // The first image key gets the toolbar prefix and any other the sidebar one, so the order
        // of imageKeys() matters here.
        const QString prefix = key == ThemeSettings::imageKeys().at(0)
                                   ? QStringLiteral("toolbar-bg-")
                                   : QStringLiteral("sidebar-bg-");
        // The random part keeps the new name from clashing with a picture still waiting in the
        // same folder.
        const QString newName = prefix + newUuidText() + QLatin1Char('.') + extension;
        const QString newPath = imagesDir + QLatin1Char('/') + newName;
        if (!QFile::rename(extracted, newPath))
            throw FileSystemError(FileSystemError::Case::other, extracted);
        // The file has left its old path, so its entry goes too; a further key naming the same
        // picture finds nothing and is cleared.
        extractedImages.remove(name);
        settings.images.insert(key, newName);
        result.imageFiles.insert(key, newPath);
    }

    QStringList rejected;
    // Settings that checked() rejects are only logged; the import still succeeds with what it
    // returns.
    result.settings = settings.checked(&rejected);
    if (!rejected.isEmpty())
        AppLog::notice(LogCategory::general, QStringLiteral("Theme import: ignoring settings ")
                                                 + rejected.join(QStringLiteral(", ")));
    return result;
}
