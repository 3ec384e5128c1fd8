#pragma once

#include <QString>

#include <chrono>

// Has the desktop make a thumbnail of a file none of our own readers can picture (office
// documents, fonts, e-books, videos), into the shared freedesktop cache: the thumbnail service
// (org.freedesktop.thumbnails.Thumbnailer1 on the session bus) where one runs or can be started
// and supports the type, else the first installed ".thumbnailer" entry for the type, run as an
// argument list (never through a shell) that writes into the cache folder. Either way the wait
// is bounded; a file no thumbnailer could picture is remembered in the cache's fail folder and
// not tried again until it changes. Only regular files are handed over.
//
// Any thread; blocking for at most about `timeLimit`.
namespace DesktopThumbnailer {

inline constexpr std::chrono::milliseconds kTimeLimit{10000};

// Whether the cache holds a thumbnail of `path` afterwards, of at least the size class that
// takes `maxPixel`.
bool generate(const QString& path, const QString& mimeType, int maxPixel,
              std::chrono::milliseconds timeLimit = kTimeLimit);

// The session-bus connection name to ask instead of the session bus itself; tests point it at
// a bus of their own. Empty: the session bus.
void setBusConnectionName(const QString& name);

} // namespace DesktopThumbnailer
