#include "Infrastructure/Persistence/BookmarkBackupService.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/JsonCoding.h"
#include "Domain/Support/JsonWriter.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/DamagedFile.h"
#include "Infrastructure/Platform/DamagedStateNotices.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QString kCustomKind = QStringLiteral("custom");

// Thrown inside decoding only; any malformed member rejects the whole file.
struct Malformed {};

QJsonValue member(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        throw Malformed{};
    return value;
}

QString text(const QJsonObject& object, const char* key)
{
    const QJsonValue value = member(object, key);
    if (!value.isString())
        throw Malformed{};
    return value.toString();
}

qint64 integer(const QJsonObject& object, const char* key)
{
    const QJsonValue value = member(object, key);
    const double number = value.toDouble();
    // Converting a double beyond the 64-bit range is undefined, so the range comes first.
    constexpr double limit = 0x1p63;
    if (!value.isDouble() || !(number >= -limit && number < limit)
        || number != double(qint64(number)))
        throw Malformed{};
    return qint64(number);
}

QUuid uuid(const QString& text)
{
    const auto value = JsonCoding::uuidFromText(text);
    if (!value)
        throw Malformed{};
    return *value;
}

QByteArray bytes(const QString& text)
{
    const auto value = JsonCoding::dataFromBase64Text(text);
    if (!value)
        throw Malformed{};
    return *value;
}

// An absent member and null both mean none.
std::optional<QString> optionalText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw Malformed{};
    return value.toString();
}

std::optional<QUuid> optionalUuid(const QJsonObject& object, const char* key)
{
    const auto value = optionalText(object, key);
    return value ? std::optional<QUuid>(uuid(*value)) : std::nullopt;
}

QJsonArray array(const QJsonObject& object, const char* key)
{
    const QJsonValue value = member(object, key);
    if (!value.isArray())
        throw Malformed{};
    return value.toArray();
}

QJsonObject objectAt(const QJsonValue& value)
{
    if (!value.isObject())
        throw Malformed{};
    return value.toObject();
}

void putOptional(QJsonObject& object, const char* key, const std::optional<QUuid>& id)
{
    if (id)
        object.insert(QLatin1String(key), JsonCoding::uuidText(*id));
}

} // namespace

QByteArray BookmarkBackupService::Snapshot::encode() const
{
    QJsonArray favoriteArray;
    for (const FavoriteRecord& record : favorites) {
        QJsonObject object{{"id", JsonCoding::uuidText(record.id)},
                           {"kindRaw", record.kindRaw},
                           {"displayName", record.displayName},
                           {"pathString", record.pathString},
                           {"sortOrder", record.sortOrder}};
        if (record.bookmarkData)
            object.insert("bookmarkData", JsonCoding::base64Text(*record.bookmarkData));
        favoriteArray.append(object);
    }
    QJsonArray folderArray;
    for (const FolderRecord& record : folders) {
        QJsonObject object{{"id", JsonCoding::uuidText(record.id)},
                           {"name", record.name},
                           {"sortOrder", record.sortOrder},
                           {"iconSymbol", record.iconSymbol}};
        putOptional(object, "parentID", record.parentID);
        putOptional(object, "workspaceID", record.workspaceID);
        folderArray.append(object);
    }
    QJsonArray itemArray;
    for (const ItemRecord& record : items) {
        QJsonObject object{{"id", JsonCoding::uuidText(record.id)},
                           {"name", record.name},
                           {"bookmarkData", JsonCoding::base64Text(record.bookmarkData)},
                           {"sortOrder", record.sortOrder}};
        putOptional(object, "folderID", record.folderID);
        itemArray.append(object);
    }
    const QJsonObject root{{"version", version},
                           {"exportedAt", JsonCoding::isoDateText(exportedAt)},
                           {"favorites", favoriteArray},
                           {"folders", folderArray},
                           {"items", itemArray}};
    return JsonWriter::write(root, JsonWriter::Format::pretty);
}

std::optional<BookmarkBackupService::Snapshot>
BookmarkBackupService::Snapshot::decode(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        const QJsonObject root = document.object();
        Snapshot snapshot;
        snapshot.version = integer(root, "version");
        const auto exportedAt = JsonCoding::dateFromIsoText(text(root, "exportedAt"));
        if (!exportedAt)
            return std::nullopt;
        snapshot.exportedAt = *exportedAt;
        for (const QJsonValue& value : array(root, "favorites")) {
            const QJsonObject object = objectAt(value);
            const auto data = optionalText(object, "bookmarkData");
            snapshot.favorites.append(
                {uuid(text(object, "id")), text(object, "kindRaw"), text(object, "displayName"),
                 text(object, "pathString"),
                 data ? std::optional<QByteArray>(bytes(*data)) : std::nullopt,
                 integer(object, "sortOrder")});
        }
        for (const QJsonValue& value : array(root, "folders")) {
            const QJsonObject object = objectAt(value);
            snapshot.folders.append({uuid(text(object, "id")), text(object, "name"),
                                     optionalUuid(object, "parentID"), integer(object, "sortOrder"),
                                     text(object, "iconSymbol"),
                                     optionalUuid(object, "workspaceID")});
        }
        for (const QJsonValue& value : array(root, "items")) {
            const QJsonObject object = objectAt(value);
            snapshot.items.append(
                {uuid(text(object, "id")), text(object, "name"), optionalUuid(object, "folderID"),
                 bytes(text(object, "bookmarkData")), integer(object, "sortOrder")});
        }
        return snapshot;
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

BookmarkBackupService::BookmarkBackupService()
    : BookmarkBackupService(QDir(AppFolders::applicationSupport()).filePath("bookmarks.json"))
{
}

BookmarkBackupService::BookmarkBackupService(QString filePath)
    : m_filePath(std::move(filePath))
    , m_writes(std::make_unique<SerialQueue>(QStringLiteral("co.quenby.Tessaplume.bookmarks")))
{
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
}

BookmarkBackupService::~BookmarkBackupService() = default;

QFuture<void> BookmarkBackupService::backup(ModelContext& context) const
{
    Snapshot snapshot;
    snapshot.exportedAt = QDateTime::currentDateTimeUtc();
    try {
        for (const SidebarFavorite* favorite : context.fetch<SidebarFavorite>())
            snapshot.favorites.append({favorite->id(), favorite->kindRaw(), favorite->displayName(),
                                       favorite->pathString(), favorite->bookmarkData(),
                                       favorite->sortOrder()});
        for (const BookmarkFolder* folder : context.fetch<BookmarkFolder>()) {
            const BookmarkFolder* parent = folder->parentFolder();
            snapshot.folders.append({folder->id(), folder->name(),
                                     parent ? std::optional<QUuid>(parent->id()) : std::nullopt,
                                     folder->sortOrder(), folder->iconSymbol(),
                                     folder->workspaceID()});
        }
        for (const BookmarkItem* item : context.fetch<BookmarkItem>()) {
            const BookmarkFolder* folder = item->folder();
            snapshot.items.append({item->id(), item->name(),
                                   folder ? std::optional<QUuid>(folder->id()) : std::nullopt,
                                   item->bookmarkData(), item->sortOrder()});
        }
    } catch (const AppError& error) {
        // An unreadable store would otherwise replace a good copy with empty lists.
        AppLog::error(LogCategory::general,
                      QStringLiteral("Bookmark backup write failed: ") + error.description());
        return QtFuture::makeReadyFuture();
    }
    return m_writes->async([snapshot = std::move(snapshot), path = m_filePath] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(snapshot.encode()) < 0
            || !file.commit()) {
            AppLog::error(LogCategory::general,
                          QStringLiteral("Bookmark backup write failed: ") + file.errorString());
        }
    });
}

void BookmarkBackupService::restoreIfNeeded(ModelContext& context) const
{
    // What was written before is read back.
    m_writes->drain();
    QFile file(m_filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const std::optional<Snapshot> snapshot = Snapshot::decode(file.readAll());
    file.close();
    if (!snapshot) {
        // The next backup would replace it: it is kept for the user, as the other state files.
        const QString aside = DamagedFile::moveAside(m_filePath);
        AppLog::error(LogCategory::general,
                      QStringLiteral("bookmarks file unreadable, ")
                          + (aside.isEmpty() ? QStringLiteral("could not be moved aside")
                                             : QStringLiteral("kept as ") + aside));
        DamagedStateNotices::shared().addKept(QStringLiteral("state.damaged.deck_backup %@"),
                                              m_filePath, aside);
        return;
    }
    try {
        // A store that cannot be read is not taken for an empty one.
        if (!context
                 .fetch<SidebarFavorite>([](const SidebarFavorite& favorite) {
                     return favorite.kindRaw() == kCustomKind;
                 })
                 .isEmpty()
            || !context.fetch<BookmarkFolder>().isEmpty()
            || !context.fetch<BookmarkItem>().isEmpty())
            return;
    } catch (const AppError&) {
        return;
    }
    const bool hasCustomFavorite =
        std::any_of(snapshot->favorites.cbegin(), snapshot->favorites.cend(),
                    [](const FavoriteRecord& record) { return record.kindRaw == kCustomKind; });
    if (snapshot->items.isEmpty() && snapshot->folders.isEmpty() && !hasCustomFavorite)
        return;
    restore(*snapshot, context);
}

void BookmarkBackupService::restore(const Snapshot& snapshot, ModelContext& context)
{
    QHash<QUuid, BookmarkFolder*> folders;
    for (const FolderRecord& record : snapshot.folders) {
        auto folder =
            std::make_unique<BookmarkFolder>(record.name, record.sortOrder, nullptr, std::nullopt);
        folder->setId(record.id);
        folder->setIconSymbol(record.iconSymbol);
        folder->setWorkspaceID(record.workspaceID);
        folders.insert(record.id, context.insert(std::move(folder)));
    }
    // Linked once every group exists, so a child may come before its parent. A link that would
    // close a loop is refused by the group itself and leaves that group at the top level.
    for (const FolderRecord& record : snapshot.folders) {
        if (record.parentID && folders.contains(record.id) && folders.contains(*record.parentID))
            folders.value(record.id)->setParentFolder(folders.value(*record.parentID));
    }
    for (const ItemRecord& record : snapshot.items) {
        BookmarkFolder* folder = record.folderID ? folders.value(*record.folderID) : nullptr;
        // The file has no separator flag; an entry with neither name nor bookmark inside a group
        // can only have been a separator.
        const bool isSeparator = folder && record.name.isEmpty() && record.bookmarkData.isEmpty();
        auto item = std::make_unique<BookmarkItem>(record.name, record.bookmarkData,
                                                   record.sortOrder, folder, isSeparator);
        item->setId(record.id);
        context.insert(std::move(item));
    }
    for (const FavoriteRecord& record : snapshot.favorites) {
        if (record.kindRaw != kCustomKind)
            continue;
        auto favorite = std::make_unique<SidebarFavorite>(
            QUrl::fromLocalFile(record.pathString), SidebarFavoriteKind::custom, record.displayName,
            record.bookmarkData, record.sortOrder);
        favorite->setId(record.id);
        context.insert(std::move(favorite));
    }
    try {
        context.save();
    } catch (const AppError&) {
    }
}
