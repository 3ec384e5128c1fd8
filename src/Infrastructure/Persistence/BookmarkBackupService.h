#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class ModelContext;
class SerialQueue;

// Keeps a copy of the deck and the sidebar favourites in "bookmarks.json" beside the object store,
// and puts the deck and the custom favourites back from it into a store that holds none of them.
// Works on the records of the main context directly. Neither operation reports a failure to its
// caller. Main thread only; reads and writes the file synchronously.
class BookmarkBackupService {
public:
    struct FavoriteRecord {
        QUuid id;
        QString kindRaw;
        QString displayName;
        QString pathString;
        std::optional<QByteArray> bookmarkData;
        qint64 sortOrder = 0;
        bool operator==(const FavoriteRecord&) const = default;
    };
    struct FolderRecord {
        QUuid id;
        QString name;
        std::optional<QUuid> parentID;
        qint64 sortOrder = 0;
        QString iconSymbol;
        std::optional<QUuid> workspaceID;
        bool operator==(const FolderRecord&) const = default;
    };
    struct ItemRecord {
        QUuid id;
        QString name;
        std::optional<QUuid> folderID;
        QByteArray bookmarkData;
        qint64 sortOrder = 0;
        bool operator==(const ItemRecord&) const = default;
    };
    struct Snapshot {
        qint64 version = 1;
        QDateTime exportedAt;
        QList<FavoriteRecord> favorites;
        QList<FolderRecord> folders;
        QList<ItemRecord> items;
        bool operator==(const Snapshot&) const = default;

        // Pretty JSON with sorted keys; absent optionals are left out.
        QByteArray encode() const;
        // Nothing when the text is not JSON or a required member is missing or malformed.
        static std::optional<Snapshot> decode(const QByteArray& json);
    };

    // "bookmarks.json" in the app's data folder.
    BookmarkBackupService();
    // The file at `filePath`; its folder is created when missing.
    explicit BookmarkBackupService(QString filePath);
    // Waits for the writes still under way.
    ~BookmarkBackupService();

    const QString& filePath() const { return m_filePath; }

    // Rewrites the whole file from the store, atomically. A failure is logged and leaves the old
    // file; a store that cannot be read writes nothing, so a good copy is never emptied. The
    // store is read here; the file is written on a queue of its own, in the order of the calls,
    // since its flush to the disk may take seconds: the future ends once it is written.
    QFuture<void> backup(ModelContext& context) const;
    // Restores from the file when the store holds no deck group, no deck entry and no custom
    // favourite, and the file holds at least one of them. Ids and sort orders are kept. A file
    // that cannot be decoded is moved aside as "bookmarks.json.corrupt-<time>" and logged, so
    // the next backup never overwrites it.
    void restoreIfNeeded(ModelContext& context) const;

private:
    static void restore(const Snapshot& snapshot, ModelContext& context);

    QString m_filePath;
    std::unique_ptr<SerialQueue> m_writes;
};
