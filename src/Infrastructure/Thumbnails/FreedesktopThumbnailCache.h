#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

// Thumbnails other Linux programs left in the freedesktop thumbnail cache
// ($XDG_CACHE_HOME/thumbnails/{xx-large,x-large,large,normal}/<md5 of the file URI>.png). A
// cached picture is used only while its "Thumb::URI" names the file and its "Thumb::MTime" equals
// the file's modification time. Any thread; reads small files only, writes nothing.
namespace FreedesktopThumbnailCache {

// The cache folder's root; follows XDG_CACHE_HOME.
QString root();

// The largest valid cached picture of `path`; none when nothing valid is cached.
std::optional<QImage> lookup(const QString& path);

// The file name a thumbnail of `path` is cached under ("<md5>.png").
QString fileName(const QString& path);

} // namespace FreedesktopThumbnailCache
