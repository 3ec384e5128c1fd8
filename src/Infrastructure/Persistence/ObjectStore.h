#pragma once

#include "Infrastructure/Persistence/ModelContext.h"

#include <QString>

#include <memory>

// The app's one object store: a SQLite file (WAL journal, foreign keys on) holding the seven
// persistent model classes, brought to the current schema by numbered migrations recorded in
// PRAGMA user_version. Main thread only: the file's connection and the main context live there.
class ObjectStore {
public:
    // Opens (or creates) the store at `filePath` and migrates it. Throws ObjectStoreError when the
    // file cannot be opened, is no database, was written by a newer app, or cannot be migrated;
    // the app shows "Failed to initialize ModelContainer: " followed by its description().
    static std::unique_ptr<ObjectStore> open(const QString& filePath);

    // "Tessaplume.sqlite" in the app's data folder.
    static QString defaultFilePath();

    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // The main context; lives as long as the store.
    ModelContext& mainContext() { return *m_mainContext; }

    QString filePath() const { return m_filePath; }
    // The schema version the file is at (PRAGMA user_version).
    int schemaVersion() const;

private:
    ObjectStore(QString filePath, QString connectionName);

    QString m_filePath;
    QString m_connectionName;
    std::unique_ptr<ModelContext> m_mainContext;
};
