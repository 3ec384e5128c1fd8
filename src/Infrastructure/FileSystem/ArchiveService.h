#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// ZIP archives of a panel: packs items into a new archive in the panel's folder and expands an
// archive into a new folder beside it, in-process (no external program). Neither ever writes
// into, replaces or removes an existing item: the archive is written under a hidden temporary
// name and moved into place without replacing; the expansion folder is created exclusively and
// removed, with only what the expansion wrote, when it fails. Entries that would land outside
// that folder (absolute names, "..", writing through a symbolic link) fail the expansion.
//
// Every call runs on the shared pool (several may run at once) and fails its future with an
// ArchiveError.
namespace ArchiveService {

// Packs `sources` into "<base>.zip" (or "<base> <n>.zip") in `folder`; the base is the one
// source's name without extension, or the localised "filelist.compress.archive_name" for
// several. Entries are named relative to the sources' deepest common folder, by the bytes of
// the items' names (a name that is not valid UTF-8 is kept as it is, without the UTF-8 mark). An
// item that cannot be stored (a device, a pipe, a socket) fails the compression by its name, a
// write that fails (a full disk) names the archive and the system's reason. Files are deflated
// on several threads (see ZipWriter). Gives the archive; an empty list writes nothing and gives
// an empty URL.
QFuture<QUrl> compress(const QList<QUrl>& sources, const QUrl& folder);

// Limits of an expansion (see `expand`).
constexpr qsizetype kMaximumEntries = 50'000;
constexpr qint64 kMaximumExpandedBytes = 64LL << 30;
// Expanded bytes per byte of archive, checked once more than `kRatioFreeBytes` are expanded.
constexpr qint64 kMaximumCompressionRatio = 200;
constexpr qint64 kRatioFreeBytes = 64LL << 20;

// Expands `archive` into a new folder "<stem>" (or "<stem> <n>") beside it. Gives the folder.
// When every entry lies in one folder named "<stem>", that folder's contents go straight into
// the new folder; a lone file named "<stem>" is expanded as itself. Permissions are masked with
// the user's file-creation mask.
//
// Beyond a limit the expansion fails (ArchiveError::limit() says which) and its folder is
// removed. An archive that declares more than `kRatioFreeBytes` at more than
// `kMaximumCompressionRatio` times its own size fails before anything is written, as an archive
// made to fill a disk would; a legitimate one (a large log compresses that well) may be expanded
// anyway with `denseAccepted`, the user's go-ahead, as long as what it declares fits the free
// space, and then fails if it writes more than it declared. `maximumEntries` is
// `kMaximumEntries` but where a test shows the entry limit with a small archive.
QFuture<QUrl> expand(const QUrl& archive, bool denseAccepted = false,
                     qsizetype maximumEntries = kMaximumEntries);

// The deepest folder that holds every URL's parent; none below two path components ("/").
std::optional<QUrl> commonAncestorDirectory(const QList<QUrl>& urls);

// The path of `url` below `base`, joined with "/"; none when it does not lie below it.
std::optional<QString> relativePath(const QUrl& url, const QUrl& base);

// `baseName` + suffix, else `baseName` + " " + n + suffix for n = 2 … 999, whichever is free
// first; none when all are taken. The suffix is "." + `ext` when given.
std::optional<QUrl> uniqueDestinationURL(const QUrl& folder, const QString& baseName,
                                         const std::optional<QString>& ext);

} // namespace ArchiveService
