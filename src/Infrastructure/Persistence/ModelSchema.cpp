/*
 * Builds the descriptions by which the store knows its model classes, supplies the SQL that
 * creates their tables, and converts field values to and from SQLite. `entities` runs
 * `buildEntities` once and keeps the result; each description starts from `makeEntity`, and the
 * two bookmark classes then replace its relationship callbacks. A column's name has to be the same
 * in the column list here, in the CREATE TABLE statement and as a property of the class. `toSql`
 * and `fromSql` switch on the column's type and work in opposite directions. `migrations` lists
 * the numbered schema steps, and `latestVersion` reads the number of the last one.
 */
#include "Infrastructure/Persistence/ModelSchema.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/FolderViewPreference.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Models/SmartFolder.h"
#include "Domain/Models/TabSession.h"

#include <QByteArray>
#include <QDateTime>
#include <QUuid>

#include <optional>

namespace ModelSchema {

namespace {

using T = ModelValueType;

// Describes a class without relationships: it is read alone, refers to nothing and cascades to
// nothing. A class with relationships gets the same start, and `buildEntities` then overrides the
// callbacks that differ.
template <class Model> ModelEntity makeEntity(QList<ModelColumn> columns)
{
    ModelEntity entity;
    entity.metaObject = &Model::staticMetaObject;
    // This string is also the table name. className() includes a namespace if the class has one,
    // so moving a model into a namespace would break the match with its CREATE TABLE statement.
    entity.name = QString::fromLatin1(entity.metaObject->className());
    entity.columns = std::move(columns);
    entity.make = [] {
        return std::make_unique<Model>();
    };
    // Derived from the columns so that it cannot disagree with them: `TabSession` and
    // `FolderViewPreference` list no `sortOrder` and stay false. as_const keeps the loop from
    // detaching the list.
    for (const ModelColumn& column : std::as_const(entity.columns))
        entity.hasSortOrder = entity.hasSortOrder || column.name == u"sortOrder";
    entity.loadGroup = {entity.name};
    // The defaults are callbacks that do nothing, not empty ones, because calling an empty
    // std::function throws. Code that walks the entities can call them without testing first.
    entity.reference = [](const PersistentModel*, const QString&) -> PersistentModel* {
        return nullptr;
    };
    entity.setReference = [](PersistentModel*, const QString&, PersistentModel*) {
    };
    entity.cascadeChildren = [](const PersistentModel*) {
        return QList<PersistentModel*>();
    };
    entity.referencedEntity = [](const QString&) {
        return QString();
    };
    return entity;
}

// Puts the descriptions together in registration order. The bookmark classes are built first as
// named variables because their callbacks need replacing; the others go straight into the returned
// list.
QList<ModelEntity> buildEntities()
{
    // Both bookmark entities get this same list, so a fetch of either class can name the two
    // tables to read together.
    const QStringList bookmarkGroup{QStringLiteral("BookmarkItem"),
                                    QStringLiteral("BookmarkFolder")};
    // The callbacks below capture this by value, since they live on in the entity list after this
    // function has returned.
    const QString folderEntity = QStringLiteral("BookmarkFolder");

    ModelEntity item = makeEntity<BookmarkItem>({{"id", T::uuid},
                                                 {"name", T::text},
                                                 {"bookmarkData", T::bytes},
                                                 {"sortOrder", T::integer},
                                                 {"createdAt", T::date},
                                                 {"folder", T::reference},
                                                 {"isSeparator", T::boolean}});
    item.loadGroup = bookmarkGroup;
    // The column name is ignored because `folder` is the one reference column of this class. A
    // second reference column would have to be told apart here, in `setReference` and in
    // `referencedEntity`.
    item.reference = [](const PersistentModel* object, const QString&) -> PersistentModel* {
        return static_cast<const BookmarkItem*>(object)->folder();
    };
    // The casts are unchecked: `object` must be a `BookmarkItem` and `target` a `BookmarkFolder`
    // or null. A null target stays null through the cast and is passed on to the setter.
    item.setReference = [](PersistentModel* object, const QString&, PersistentModel* target) {
        static_cast<BookmarkItem*>(object)->setFolder(static_cast<BookmarkFolder*>(target));
    };
    item.referencedEntity = [folderEntity](const QString&) {
        return folderEntity;
    };

    ModelEntity folder = makeEntity<BookmarkFolder>({{"id", T::uuid},
                                                     {"name", T::text},
                                                     {"sortOrder", T::integer},
                                                     {"createdAt", T::date},
                                                     {"parent", T::reference},
                                                     {"iconSymbol", T::text},
                                                     {"workspaceID", T::optionalUuid}});
    folder.loadGroup = bookmarkGroup;
    // The column is called `parent` while the accessors are `parentFolder` and `setParentFolder`;
    // these two callbacks bridge the difference.
    folder.reference = [](const PersistentModel* object, const QString&) -> PersistentModel* {
        return static_cast<const BookmarkFolder*>(object)->parentFolder();
    };
    folder.setReference = [](PersistentModel* object, const QString&, PersistentModel* target) {
        static_cast<BookmarkFolder*>(object)->setParentFolder(static_cast<BookmarkFolder*>(target));
    };
    // Gives the direct children, items first and then subfolders; going deeper means asking again
    // for each subfolder. A folder with two items and one subfolder gives three pointers. The list
    // is a separate one, so the folder's own lists may change while a caller walks it.
    folder.cascadeChildren = [](const PersistentModel* object) {
        const auto* group = static_cast<const BookmarkFolder*>(object);
        QList<PersistentModel*> children;
        for (BookmarkItem* child : group->items())
            children.append(child);
        for (BookmarkFolder* child : group->subfolders())
            children.append(child);
        return children;
    };
    // A folder's parent is itself a folder, so this reference points back into the same table, and
    // a row may refer to one that is read after it.
    folder.referencedEntity = [folderEntity](const QString&) {
        return folderEntity;
    };

    // The types must agree with the table declarations below. `scopePath` is `optionalText` and
    // its column accepts NULL; `scopeRaw` is `text` and its column is NOT NULL. Making a field
    // optional here alone would let a missing value reach a column that rejects it.
    return {
        item,
        folder,
        makeEntity<FolderViewPreference>({{"folderPath", T::text},
                                          {"viewModeRaw", T::text},
                                          {"iconSize", T::real},
                                          {"visibleColumnsRaw", T::text},
                                          {"sortColumnRaw", T::text},
                                          {"sortAscending", T::boolean},
                                          {"updatedAt", T::date}}),
        makeEntity<SmartFolder>({{"id", T::uuid},
                                 {"name", T::text},
                                 {"query", T::text},
                                 {"scopeRaw", T::text},
                                 {"scopePath", T::optionalText},
                                 {"fileTypeRaw", T::text},
                                 {"fileTypeExtension", T::text},
                                 {"dateFilterRaw", T::text},
                                 {"dateStart", T::optionalDate},
                                 {"dateEnd", T::optionalDate},
                                 {"dateOnDay", T::optionalDate},
                                 {"sortOrder", T::integer},
                                 {"createdAt", T::date}}),
        makeEntity<TabSession>({{"id", T::uuid},
                                {"panelRaw", T::text},
                                {"index", T::integer},
                                {"urlPath", T::text},
                                {"bookmarkData", T::optionalBytes},
                                {"viewModeRaw", T::text},
                                {"iconSize", T::real},
                                {"isActive", T::boolean},
                                {"createdAt", T::date}}),
        makeEntity<SidebarFavorite>({{"id", T::uuid},
                                     {"kindRaw", T::text},
                                     {"displayName", T::text},
                                     {"pathString", T::text},
                                     {"bookmarkData", T::optionalBytes},
                                     {"sortOrder", T::integer},
                                     {"createdAt", T::date}}),
        makeEntity<RemoteConnection>({{"id", T::uuid},
                                      {"name", T::text},
                                      {"protocolRaw", T::text},
                                      {"server", T::text},
                                      {"port", T::integer},
                                      {"username", T::text},
                                      {"passwordAccount", T::text},
                                      {"remotePath", T::optionalText},
                                      {"localPath", T::optionalText},
                                      {"note", T::optionalText},
                                      {"sortOrder", T::integer},
                                      {"createdAt", T::date},
                                      {"s3Region", T::optionalText},
                                      {"s3Bucket", T::optionalText},
                                      {"s3Endpoint", T::optionalText}}),
    };
}

// Column defaults that are computed when a row is made: now, and a fresh random UUID (version 4).
#define TP_NOW_MS "(CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER))"
// The groups come to 8-4-4-4-12 characters, 36 with the dashes. Four random bytes give the first 8
// hex digits. In the third group the fixed 4 replaces the digit that substr(..., 2) drops, leaving
// 3 random ones. The fourth starts with one of 8, 9, A or B: a remainder of 2 picks position 3,
// which is A. The outer parentheses are required, as SQLite accepts an expression as a default
// only inside them.
#define TP_RANDOM_UUID                                                                             \
    "(upper(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' ||"                            \
    " substr(hex(randomblob(2)), 2) || '-' || substr('89AB', 1 + (abs(random()) % 4), 1) ||"       \
    " substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6))))"

// The first schema. Later schema changes append steps; a step already shipped never changes.
const QStringList schemaVersion1{
    QStringLiteral(R"(CREATE TABLE "BookmarkFolder" (
        pk INTEGER PRIMARY KEY AUTOINCREMENT,
        "id" TEXT NOT NULL DEFAULT )" TP_RANDOM_UUID R"(,
        "name" TEXT NOT NULL DEFAULT '',
        "sortOrder" INTEGER NOT NULL DEFAULT 0,
        "createdAt" INTEGER NOT NULL DEFAULT )" TP_NOW_MS R"(,
        "parent" INTEGER REFERENCES "BookmarkFolder"(pk) ON DELETE CASCADE,
        "iconSymbol" TEXT NOT NULL DEFAULT 'folder.fill',
        "workspaceID" TEXT DEFAULT NULL))"),
    QStringLiteral(R"(CREATE INDEX "BookmarkFolder_parent" ON "BookmarkFolder"("parent"))"),
    QStringLiteral(R"(CREATE TABLE "BookmarkItem" (
        pk INTEGER PRIMARY KEY AUTOINCREMENT,
        "id" TEXT NOT NULL DEFAULT )" TP_RANDOM_UUID R"(,
        "name" TEXT NOT NULL DEFAULT '',
        "bookmarkData" BLOB NOT NULL DEFAULT x'',
        "sortOrder" INTEGER NOT NULL DEFAULT 0,
        "createdAt" INTEGER NOT NULL DEFAULT )" TP_NOW_MS R"(,
        "folder" INTEGER REFERENCES "BookmarkFolder"(pk) ON DELETE CASCADE,
        "isSeparator" INTEGER NOT NULL DEFAULT 0))"),
    QStringLiteral(R"(CREATE INDEX "BookmarkItem_folder" ON "BookmarkItem"("folder"))"),
    QStringLiteral(R"(CREATE TABLE "FolderViewPreference" (
        pk INTEGER PRIMARY KEY AUTOINCREMENT,
        "folderPath" TEXT NOT NULL DEFAULT '' UNIQUE,
        "viewModeRaw" TEXT NOT NULL DEFAULT 'list',
        "iconSize" REAL NOT NULL DEFAULT 64.0,
        "visibleColumnsRaw" TEXT NOT NULL DEFAULT '',
        "sortColumnRaw" TEXT NOT NULL DEFAULT 'name',
        "sortAscending" INTEGER NOT NULL DEFAULT 1,
        "updatedAt" INTEGER NOT NULL DEFAULT )" TP_NOW_MS R"())"),
    QStringLiteral(R"(CREATE TABLE "SmartFolder" (
        pk INTEGER PRIMARY KEY AUTOINCREMENT,
        "id" TEXT NOT NULL DEFAULT )" TP_RANDOM_UUID R"(,
        "name" TEXT NOT NULL DEFAULT '',
        "query" TEXT NOT NULL DEFAULT '',
        "scopeRaw" TEXT NOT NULL DEFAULT 'allMac',
        "scopePath" TEXT DEFAULT NULL,
        "fileTypeRaw" TEXT NOT NULL DEFAULT 'all',
        "fileTypeExtension" TEXT NOT NULL DEFAULT '',
        "dateFilterRaw" TEXT NOT NULL DEFAULT 'any',
        "dateStart" INTEGER DEFAULT NULL,
        "dateEnd" INTEGER DEFAULT NULL,
        "dateOnDay" INTEGER DEFAULT NULL,
        "sortOrder" INTEGER NOT NULL DEFAULT 0,
        "createdAt" INTEGER NOT NULL DEFAULT )" TP_NOW_MS R"())"),
    QStringLiteral(R"(CREATE TABLE "TabSession" (
        pk INTEGER PRIMARY KEY AUTOINCREMENT,
        "id" TEXT NOT NULL DEFAULT )" TP_RANDOM_UUID R"(,
        "panelRaw" TEXT NOT NULL DEFAULT 'left',
        "index" INTEGER NOT NULL DEFAULT 0,
        "urlPath" TEXT NOT NULL DEFAULT '',
        "bookmarkData" BLOB DEFAULT NULL,
        "viewModeRaw" TEXT NOT NULL DEFAULT 'list',
        "iconSize" REAL NOT NULL DEFAULT 64.0,
        "isActive" INTEGER NOT NULL DEFAULT 0,
        "createdAt" INTEGER NOT NULL DEFAULT )" TP_NOW_MS R"())"),
    QStringLiteral(R"(CREATE TABLE "SidebarFavorite" (
        pk INTEGER PRIMARY KEY AUTOINCREMENT,
        "id" TEXT NOT NULL DEFAULT )" TP_RANDOM_UUID R"(,
        "kindRaw" TEXT NOT NULL DEFAULT 'custom',
        "displayName" TEXT NOT NULL DEFAULT '',
        "pathString" TEXT NOT NULL DEFAULT '',
        "bookmarkData" BLOB DEFAULT NULL,
        "sortOrder" INTEGER NOT NULL DEFAULT 0,
        "createdAt" INTEGER NOT NULL DEFAULT )" TP_NOW_MS R"())"),
    // Saved servers declare no defaults: the editor always gives every field.
    QStringLiteral(R"(CREATE TABLE "RemoteConnection" (
        pk INTEGER PRIMARY KEY AUTOINCREMENT,
        "id" TEXT NOT NULL UNIQUE,
        "name" TEXT NOT NULL,
        "protocolRaw" TEXT NOT NULL,
        "server" TEXT NOT NULL,
        "port" INTEGER NOT NULL,
        "username" TEXT NOT NULL,
        "passwordAccount" TEXT NOT NULL,
        "remotePath" TEXT,
        "localPath" TEXT,
        "note" TEXT,
        "sortOrder" INTEGER NOT NULL,
        "createdAt" INTEGER NOT NULL,
        "s3Region" TEXT,
        "s3Bucket" TEXT,
        "s3Endpoint" TEXT))"),
};

#undef TP_NOW_MS
#undef TP_RANDOM_UUID

// Upper case matches what the column default generates. SQLite compares text case-sensitively by
// default, so one UUID written in two cases would count as two values in a lookup or under the
// UNIQUE rule on `RemoteConnection`.
QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// SQLite binds a null QString or QByteArray as NULL; a NOT NULL column needs the empty value.
QString nonNull(QString text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The overload for BLOB columns. An array made from a non-null pointer and length 0 is empty
// without being null, so it is stored as a zero-length BLOB.
QByteArray nonNull(QByteArray bytes)
{
    return bytes.isNull() ? QByteArray("", 0) : bytes;
}

// 1000 becomes 1970-01-01 00:00:01 UTC. A NULL would convert to 0 and look like the epoch itself,
// so callers with an optional column have to test for NULL first.
QDateTime dateFromMs(const QVariant& value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

} // namespace

// The list is const and built once, on the first call; C++ makes that initialization thread-safe.
// Its elements never move, so the pointers that the `entity` overloads return can be kept.
const QList<ModelEntity>& entities()
{
    static const QList<ModelEntity> all = buildEntities();
    return all;
}

// Compares addresses, so it finds the exact class and not a base or derived one. Gives null for a
// class that is not registered.
const ModelEntity* entity(const QMetaObject* metaObject)
{
    for (const ModelEntity& candidate : entities()) {
        if (candidate.metaObject == metaObject)
            return &candidate;
    }
    return nullptr;
}

// The match is case-sensitive and on the full class name; an unknown name gives null.
const ModelEntity* entity(const QString& name)
{
    for (const ModelEntity& candidate : entities()) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

// Steps must stand in rising version order: `latestVersion` trusts the last entry, and the
// migration loop runs them as listed. A new step goes at the end with a higher number.
const QList<Migration>& migrations()
{
    static const QList<Migration> steps{{1, schemaVersion1}};
    return steps;
}

// Needs at least one step in the list, since constLast() may not be called on an empty one.
int latestVersion()
{
    return migrations().constLast().version;
}

// An absent optional becomes a null variant that still carries a type, which binds as NULL. The
// required types always give a value, so they fit their NOT NULL columns.
QVariant toSql(const QVariant& value, ModelValueType type)
{
    switch (type) {
    case T::text:
        return nonNull(value.toString());
    case T::optionalText: {
        // The property must really hold a std::optional. QVariant has no built-in conversion from
        // a plain QString to one, so a plain string would come out as absent. The same goes for
        // the other optional types.
        const auto text = value.value<std::optional<QString>>();
        // Absent and empty stay distinct: an optional holding a null or empty string is stored as
        // '', and an optional holding nothing as NULL.
        return text ? QVariant(nonNull(*text)) : QVariant(QMetaType::fromType<QString>());
    }
    case T::integer:
        return value.toLongLong();
    case T::real:
        return value.toDouble();
    case T::boolean:
        return value.toBool() ? 1 : 0;
    case T::bytes:
        return nonNull(value.toByteArray());
    case T::optionalBytes: {
        const auto bytes = value.value<std::optional<QByteArray>>();
        return bytes ? QVariant(nonNull(*bytes)) : QVariant(QMetaType::fromType<QByteArray>());
    }
    case T::uuid:
        return uuidText(value.toUuid());
    case T::optionalUuid: {
        const auto uuid = value.value<std::optional<QUuid>>();
        // The null has the string type because UUIDs are kept in TEXT columns.
        return uuid ? QVariant(uuidText(*uuid)) : QVariant(QMetaType::fromType<QString>());
    }
    case T::date:
        // Stores the instant and drops the time zone: 01:00 on 1970-01-01 at UTC+1 gives 0.
        return value.toDateTime().toMSecsSinceEpoch();
    case T::optionalDate: {
        const auto date = value.value<std::optional<QDateTime>>();
        return date ? QVariant(date->toMSecsSinceEpoch()) : QVariant(QMetaType::fromType<qint64>());
    }
    // A reference gives an invalid variant, as a row key cannot be worked out from the value
    // alone. With no default label, a compiler that checks enum switches can point out a type
    // added later.
    case T::reference:
        break;
    }
    return {};
}

// NULL is passed in separately and matters for the text, bytes and optional types. The numeric
// ones convert whatever they get, so a NULL there reads as 0 or false.
QVariant fromSql(const QVariant& value, bool isNull, ModelValueType type)
{
    switch (type) {
    case T::text:
        return isNull ? QString() : value.toString();
    case T::optionalText:
        // fromValue keeps the std::optional type in the variant even when there is no value, which
        // is the form `toSql` unpacks.
        return QVariant::fromValue(isNull ? std::optional<QString>()
                                          : std::optional<QString>(value.toString()));
    case T::integer:
        return value.toLongLong();
    case T::real:
        return value.toDouble();
    case T::boolean:
        // Any number other than 0 counts as true, although `toSql` writes just 0 and 1.
        return value.toLongLong() != 0;
    case T::bytes:
        return isNull ? QByteArray() : value.toByteArray();
    case T::optionalBytes:
        return QVariant::fromValue(isNull ? std::optional<QByteArray>()
                                          : std::optional<QByteArray>(value.toByteArray()));
    case T::uuid:
        // Accepts the form without braces that `uuidText` writes. Text that is not a UUID gives a
        // null QUuid and no error.
        return QUuid::fromString(value.toString());
    case T::optionalUuid:
        // NULL gives an empty optional, whereas unreadable text gives an optional that holds a
        // null QUuid.
        return QVariant::fromValue(isNull
                                       ? std::optional<QUuid>()
                                       : std::optional<QUuid>(QUuid::fromString(value.toString())));
    case T::date:
        return dateFromMs(value);
    case T::optionalDate:
        // NULL is tested before converting; otherwise a missing date would turn into 1 January
        // 1970.
        return QVariant::fromValue(isNull ? std::optional<QDateTime>()
                                          : std::optional<QDateTime>(dateFromMs(value)));
    case T::reference:
        break;
    }
    return {};
}

} // namespace ModelSchema
