#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// A background picture the user chose (behind the sidebar, behind the toolbar), kept as a private
// copy in a folder of the app's own so the user's file may move or go away. Holds at most one
// picture: installing deletes the old one once the new one is in place. Decoded pictures are
// cached by file name for the process. Main thread callers; the cache is locked, so any thread is
// safe.
class BackgroundImageStore {
public:
    // "SidebarBackgrounds" with "sidebar-bg-" names; "ToolbarBackgrounds" with "toolbar-bg-".
    static BackgroundImageStore& sidebar();
    static BackgroundImageStore& toolbar();

    // The folder, created (with its parents) when missing; a failure to create it is ignored.
    QString directoryPath() const;

    // The stored file `filename` names: a non-empty single path component ("/", "." and ".."
    // refused) of an existing file in the folder; otherwise nothing.
    std::optional<QString> imagePath(const QString& filename) const;

    // The decoded picture, from the cache when there; nothing for a missing file (silently) or an
    // unreadable or undecodable one (logged each time). Failures are not cached. Never throws.
    std::optional<QImage> loadImage(const QString& filename);

    // Copies `source` in as "<prefix><UUID>.<ext>" (the source's extension in lower case, "img"
    // without one), then deletes every other picture, and returns the new name. Throws
    // FileSystemError when the copy fails; the previous picture then stays.
    QString installImage(const QUrl& source);

    // Deletes everything in the folder (an item that cannot be deleted is skipped) and empties the
    // cache. Never throws.
    void removeAll();
    // The same, sparing the items named in `spared`.
    void removeAllExcept(const QSet<QString>& spared);

    // Makes the picture `filename` (a single path component) available in the store, copying it
    // from `sourcePath` when the store does not hold it yet. The copy is written under a hidden
    // temporary name and renamed into place, so no half-written picture ever carries the name.
    // True when the store holds the picture afterwards.
    bool adoptImage(const QString& sourcePath, const QString& filename);

private:
    BackgroundImageStore(QString folderName, QString filePrefix, QString logLabel);

    QString m_folderName;
    QString m_filePrefix;
    QString m_logLabel;
    QMutex m_lock;
    QHash<QString, QImage> m_images;
};
