#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

// The picture behind the sidebar, kept as a private copy in the app's folder "SidebarBackgrounds"
// so the user's file may move or go away. Holds at most one picture: installing deletes the old
// one first. Decoded pictures are cached by file name for the process. Main thread callers; the
// cache is locked, so any thread is safe.
class SidebarBackgroundImageStore {
public:
    SidebarBackgroundImageStore() = delete;

    // The folder, created (with its parents) when missing; a failure to create it is ignored.
    static QString directoryPath();

    // The stored file `filename` names: a non-empty single path component ("/", "." and ".."
    // refused) of an existing file in the folder; otherwise nothing.
    static std::optional<QString> imagePath(const QString& filename);

    // The decoded picture, from the cache when there; nothing for a missing file (silently) or an
    // unreadable or undecodable one (logged each time). Failures are not cached. Never throws.
    static std::optional<QImage> loadImage(const QString& filename);

    // Copies `source` in as "sidebar-bg-<UUID>.<ext>" (the source's extension in lower case,
    // "img" without one), then deletes every other picture, and returns the new name. Throws
    // FileSystemError when the copy fails; the previous picture then stays.
    static QString installImage(const QUrl& source);

    // Deletes everything in the folder (an item that cannot be deleted is skipped) and empties the
    // cache. Never throws.
    static void removeAll();

private:
    static void removeAll(const QString& keeping);
};
