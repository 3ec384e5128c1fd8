#pragma once

#include "Infrastructure/Persistence/ModelEntity.h"

#include <QStringList>
#include <QVariant>

// The seven persistent model classes, their schema migrations and the conversion of field values
// to and from SQLite. Any thread; the tables are built once.
namespace ModelSchema {

// BookmarkItem, BookmarkFolder, FolderViewPreference, SmartFolder, TabSession, SidebarFavorite,
// RemoteConnection: the order in which the store registers them.
const QList<ModelEntity>& entities();
const ModelEntity* entity(const QMetaObject* metaObject);
const ModelEntity* entity(const QString& name);

// One numbered schema step; the file records the last step applied in PRAGMA user_version.
struct Migration {
    int version;
    QStringList statements;
};
const QList<Migration>& migrations();
int latestVersion();

// A property value (as Q_PROPERTY reads it) in the form SQLite stores, and back. Reference
// columns are not converted here: they hold row keys the context resolves.
QVariant toSql(const QVariant& propertyValue, ModelValueType type);
QVariant fromSql(const QVariant& sqlValue, bool isNull, ModelValueType type);

} // namespace ModelSchema
