#pragma once

#include <QByteArray>
#include <QString>

// GLib's own verdict on the thumbnail the shared cache holds for `file` (the file system's bytes),
// which GNOME's programs go by: "TRUE" or "FALSE" as `gio info` tells thumbnail::is-valid, or why
// there is none. GLib keys the cache by the file's URI in its own way. Blocks for gio's run.
QString glibThumbnailVerdict(const QByteArray& file);
