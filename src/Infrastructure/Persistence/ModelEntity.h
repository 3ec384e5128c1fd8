#pragma once

#include "Domain/Models/PersistentModel.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// How a value of a stored field is kept in SQLite.
enum class ModelValueType {
    text,          // TEXT NOT NULL
    optionalText,  // TEXT, NULL for none
    integer,       // INTEGER NOT NULL (qint64)
    real,          // REAL NOT NULL (double)
    boolean,       // INTEGER NOT NULL, 0 or 1
    bytes,         // BLOB NOT NULL
    optionalBytes, // BLOB, NULL for none
    uuid,          // TEXT NOT NULL, upper-case 36 characters
    optionalUuid,  // the same, NULL for none
    date,          // INTEGER NOT NULL, milliseconds since 1970-01-01 UTC
    optionalDate,  // the same, NULL for none
    reference,     // INTEGER, the row key of the referenced object, NULL for none
};

// One stored field: the Q_PROPERTY of the same name and the table column of the same name.
struct ModelColumn {
    QString name;
    ModelValueType type;
};

// One persistent model class as the store sees it: its table, its columns and its relationships.
struct ModelEntity {
    QString name; // the class name, also the table name
    const QMetaObject* metaObject = nullptr;
    QList<ModelColumn> columns;
    std::function<std::unique_ptr<PersistentModel>()> make;
    bool hasSortOrder = false;
    // Classes whose rows refer to each other and are therefore read together.
    QStringList loadGroup;
    // The object a reference column points at, and how to point it elsewhere (keeping both ends).
    std::function<PersistentModel*(const PersistentModel*, const QString& column)> reference;
    std::function<void(PersistentModel*, const QString& column, PersistentModel*)> setReference;
    // The objects deleted with this one.
    std::function<QList<PersistentModel*>(const PersistentModel*)> cascadeChildren;
    // The class a reference column points at.
    std::function<QString(const QString& column)> referencedEntity;
};
