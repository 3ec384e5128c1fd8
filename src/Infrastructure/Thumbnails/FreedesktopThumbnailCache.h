#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

// The freedesktop thumbnail cache shared with the desktop's other programs
// ($XDG_CACHE_HOME/thumbnails/{normal,large,x-large,xx-large}/<md5 of the file URI>.png, at most
// 128, 256, 512 and 1024 pixels). A cached picture is used only while its "Thumb::URI" names the
// file and its "Thumb::MTime" equals the file's modification time (whole seconds). Pictures are
// written as the freedesktop thumbnail standard asks: the keys in plain text chunks (tEXt), to a
// temporary file in the same folder, renamed into place, readable by the user alone; a file no
// thumbnailer could picture is remembered in "fail/tessaplume-<version>" until it changes. Any
// thread; reads and writes small files only.
namespace FreedesktopThumbnailCache {

// One size class of the cache.
struct Flavor {
    const char* folder;
    int pixels;
};

// The cache folder's root; follows XDG_CACHE_HOME.
QString root();

// The largest valid cached picture of `path`; none when nothing valid is cached.
std::optional<QImage> lookup(const QString& path);

// The file's URI the cache is keyed by: "file://" and the absolute path's bytes, percent-encoded
// as GLib writes a file's URI (so also the desktop's thumbnail service and other programs): a
// byte that is not UTF-8 as itself ("%E9"), never as the text that shows it.
QByteArray uri(const QString& path);

// The file name a thumbnail of `path` is cached under ("<md5 of its URI>.png").
QString fileName(const QString& path);

// The smallest size class holding `maxPixel` on the long side; the largest beyond it.
Flavor flavorFor(int maxPixel);

// The folder of a size class, made (mode 0700) when missing; empty when it cannot be.
QString flavorFolder(const Flavor& flavor);

// Stores `picture` of the file at `path` (scaled down to the class when larger) with the keys
// that make it valid; false when the file or the cache cannot be written.
bool store(const QString& path, QImage picture, const Flavor& flavor, const QString& mimeType);

// Remembers that no thumbnail of `path` could be made, until the file changes.
void recordFailure(const QString& path);

// Whether that was remembered for the file as it is now.
bool hasFailed(const QString& path);

} // namespace FreedesktopThumbnailCache
