#pragma once

#include "Domain/Models/AudioTags.h"

#include <QSize>
#include <QString>

#include <optional>

// What the inspector and the properties say about a file's content beyond its size: an image's
// pixel size, an audio file's tags and length, a folder's entry count. Each reads headers only
// (never a whole picture or stream) and only from regular files, so a FIFO or device is never
// waited on. Any thread; blocking.
namespace FileContentDetails {

// Width and height as shown, the orientation applied; none when it is no readable image.
std::optional<QSize> imagePixelSize(const QString& path);

// Title, artist, album and whole seconds of an audio file; none when it is no readable audio
// file or it tells none of them.
std::optional<AudioTags> audioTags(const QString& path);

// The entries directly in a folder, hidden ones included; none when it cannot be listed.
std::optional<qint64> entryCount(const QString& path);

} // namespace FileContentDetails
