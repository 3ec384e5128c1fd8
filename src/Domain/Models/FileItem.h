#pragma once

#include "Domain/Models/FileItemExtras.h"
#include "Domain/Models/FileListColumn.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// One entry of a local folder listing: the value the file-system repository returns for every
// child of a folder, that the file list model keeps and that search results are made of.
//
// Built from the file system by `FileItemReader::read` (Infrastructure); this record holds the
// fields and the pure rules. Identified by its URL; two items are equal only while the fields a
// listing shows are unchanged (see operator==). Plain value: copy freely, any thread.
//
// Items of one listing share their folder's URL and each keeps only its file name: a QUrl of its
// own costs about 360 bytes of heap, twice what the rest of a listed item holds. `url()` builds
// the full URL on demand, so loops over many items compare them with `hasSameUrl` and find them
// by `urlFileName` instead.
struct FileItem {
    // One tag as stored in the tag attribute: its name and the colour index written with it.
    using TagEntry = std::pair<QString, int>;

    QUrl url() const;
    void setUrl(const QUrl& url);
    // The item `fileName` inside `folder`. Items given one local folder URL share it; any other
    // folder, or a name that is not a single path component, keeps the joined URL whole.
    void setUrl(const QUrl& folder, const QString& fileName);
    // Whether both URLs are equal, without building them when the items share a folder.
    bool hasSameUrl(const FileItem& other) const;
    // The last component of the URL, decoded: the name the item has in its folder (for a cloud
    // placeholder the placeholder's, not `name`). Empty for a URL ending in "/".
    QString urlFileName() const;
    // The URL's local path (`toLocalFile`), joined from the folder's path and the name without
    // building the URL; null unless the URL is a plain local file URL (no host, query or
    // fragment). Sets of many URLs compare items by it.
    QString localPath() const;
    // The same rule for a URL.
    static QString localPath(const QUrl& url);

    // The last path component; for a cloud placeholder the name of the file it stands for. The
    // text form of the name's bytes (FileNameBytes): paths are built from it.
    QString name;
    // `name` as shown (FileNameBytes::displayed): no two names look alike. What renaming edits.
    QString displayedFileName() const;
    // What the file views show for the item: a launcher's Name; for a trashed item the name it
    // had before, which Put Back gives it again (the Trash stores it under a name made unique);
    // else `displayedFileName()`.
    QString displayName() const;
    // What a sort by name compares: a launcher's Name, a trashed item's name from before, else
    // `name`.
    const QString& sortName() const;
    // Whether `name` holds bytes that are not valid UTF-8.
    bool hasNameThatIsNotText() const;
    // Logical size in bytes; absent for folders and when unreadable. The only field that changes
    // after creation: the file list model stores computed folder sizes here.
    std::optional<qint64> size;
    std::optional<QDateTime> modificationDate;
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> accessDate;
    std::optional<QDateTime> addedDate;
    // MIME type name ("text/plain", "inode/directory"); shared, so copies cost nothing.
    std::optional<QString> contentType;
    // The item itself, not the target of a symbolic link.
    bool isDirectory = false;
    // Whether the caller said the item lies in a cloud-synchronised container.
    bool isUbiquitous = false;
    bool isAlias = false;

    // The fields that few items set, read and written through these functions (see
    // FileItemExtras). Reading costs nothing; writing copies the item's extras.
    const QStringList& tagNames() const { return extras().tagNames; }
    void setTagNames(QStringList names);
    // One colour index per tag name, same order (0 = no colour).
    const QList<int>& tagColorIndices() const { return extras().tagColorIndices; }
    void setTagColorIndices(QList<int> indices);
    // The custom-icon flag, read only for coloured folders.
    bool hasCustomIcon() const { return extras().hasCustomIcon; }
    void setHasCustomIcon(bool value);
    // Absent unless `isUbiquitous`; then one of the downloading-status texts below.
    const std::optional<QString>& downloadingStatusRaw() const
    {
        return extras().downloadingStatusRaw;
    }
    void setDownloadingStatusRaw(std::optional<QString> status);
    // Absent unless the alias was resolved; then whether its target is a folder.
    const std::optional<bool>& aliasTargetIsDirectory() const
    {
        return extras().aliasTargetIsDirectory;
    }
    void setAliasTargetIsDirectory(std::optional<bool> value);
    // Absent unless the alias was resolved; then the target's path.
    const std::optional<QString>& resolvedAliasTargetPath() const
    {
        return extras().resolvedAliasTargetPath;
    }
    void setResolvedAliasTargetPath(std::optional<QString> path);
    // For an item in the Trash: the path it had before it was trashed, as the Trash records it.
    // Setting it sets the name shown for the item to that path's last component.
    const std::optional<QString>& trashOriginalPath() const { return extras().trashOriginalPath; }
    void setTrashOriginalPath(std::optional<QString> path);
    // For an item in the Trash: when it was trashed, as the Trash records it.
    const std::optional<QDateTime>& trashDeletionDate() const
    {
        return extras().trashDeletionDate;
    }
    void setTrashDeletionDate(std::optional<QDateTime> date);
    // For a desktop entry that names itself: the Name and Icon the views show.
    const std::optional<LauncherAppearance>& launcher() const { return extras().launcher; }
    void setLauncher(std::optional<LauncherAppearance> appearance);

    // Downloading-status texts of cloud items.
    static const QString& downloadingStatusNotDownloaded();
    static const QString& downloadingStatusDownloaded();
    static const QString& downloadingStatusCurrent();

    QUrl id() const { return url(); }

    // The date a date column shows (modified, created, last used, added, deleted); none for the
    // others.
    const std::optional<QDateTime>& date(FileListColumn column) const;

    // In a cloud container and known not to be downloaded.
    bool isCloudOnly() const;
    // The entries of `tagColorIndices` that are 1 or more, in order, duplicates kept.
    QList<int> coloredTagIndices() const;
    // A folder whose extension is "app" in any case (this platform has no application-bundle
    // content type, so the name rule decides).
    bool isApplicationBundle() const;

    // The rule of `isApplicationBundle`, for a path that was not listed.
    static bool isApplicationBundle(const std::optional<QString>& contentType, bool isDirectory,
                                    const QString& path);

    // Parses one entry of the tag attribute: the text before the first line feed is the name,
    // the rest, trimmed, a signed decimal colour index (0 when empty, not a number or overflowing).
    static TagEntry parseTagEntry(const QString& entry);

    // The colour of each tag: the standard index of a standard name (English or the user's
    // language) whatever was stored, else the stored index.
    static QList<int> colorIndices(const QList<TagEntry>& entries);

    // The custom-icon flag of Finder info bytes: bit 0x04 of byte 8; false below 10 bytes.
    static bool customIconFlag(const QByteArray& finderInfo);

    // Compares url, tagNames, tagColorIndices, hasCustomIcon, size, modificationDate,
    // isUbiquitous, downloadingStatusRaw, isAlias, aliasTargetIsDirectory; nothing else.
    friend bool operator==(const FileItem& a, const FileItem& b);

private:
    // The full URL when m_fileName is null, else the URL of the folder holding m_fileName.
    QUrl m_location;
    QString m_fileName;

    const FileItemExtras& extras() const;
    // Applies `edit` to a copy of the extras; extras left all empty are dropped.
    template <typename Edit> void editExtras(Edit edit);

    // Null while every rare field is empty, which is so for almost every listed file.
    std::shared_ptr<const FileItemExtras> m_extras;
};

// Uses the URL's file name alone: consistent with equality, and free for items that share a
// folder.
size_t qHash(const FileItem& item, size_t seed = 0) noexcept;

template <> struct std::hash<FileItem> {
    size_t operator()(const FileItem& item) const noexcept { return qHash(item); }
};
