/*
 * Opens the SQLite file of the object store, brings its schema up to date and ties the database
 * connection to the life of an `ObjectStore`. `open` does this work before an object exists: it
 * registers a connection under a fresh name, then configures, checks and migrates it. A failure in
 * any of these steps is thrown as an `ObjectStoreError`, and `open` removes the connection before
 * passing it on. The store and its main context share the connection by name, not by handle.
 */
#include "Infrastructure/Persistence/ObjectStore.h"

#include "Infrastructure/Persistence/ModelSchema.h"
#include "Infrastructure/Persistence/ObjectStoreError.h"
#include "Infrastructure/Platform/AppFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

// Qt replaces an existing connection when a name is used again, so each store in the process needs
// its own. The atomic counter keeps names distinct across threads.
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("tessaplume.objectstore.%1").arg(++counter);
}

// SQLite's "database disk image is malformed" and "file is not a database".
bool isDamage(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("11") || code == QLatin1String("26");
}

// Runs `statement`; throws `errorCase` (or `damaged`) with the database's message when it fails.
QSqlQuery run(QSqlDatabase& db, const QString& statement, ObjectStoreError::Case errorCase)
{
    QSqlQuery query(db);
    if (!query.exec(statement)) {
        const QSqlError error = query.lastError();
        throw ObjectStoreError(isDamage(error) ? ObjectStoreError::Case::damaged : errorCase,
                               error.text());
    }
    return query;
}

// A damaged file may open and configure; its pages tell.
void checkIntegrity(QSqlDatabase& db)
{
    QSqlQuery check =
        run(db, QStringLiteral("PRAGMA quick_check"), ObjectStoreError::Case::openFailed);
    // A sound file gives the single row "ok"; otherwise the first row describes a problem, and its
    // first 200 characters become the error message.
    if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
        throw ObjectStoreError(ObjectStoreError::Case::damaged,
                               check.value(0).toString().left(200));
}

// A newly created file reports 0, which is below the first migration step.
int userVersion(QSqlDatabase& db)
{
    QSqlQuery query =
        run(db, QStringLiteral("PRAGMA user_version"), ObjectStoreError::Case::openFailed);
    return query.next() ? query.value(0).toInt() : 0;
}

void configure(QSqlDatabase& db)
{
    QSqlQuery journal =
        run(db, QStringLiteral("PRAGMA journal_mode=WAL"), ObjectStoreError::Case::openFailed);
    // SQLite answers with the mode now in force and does not fail when it cannot switch, so the
    // answer has to be compared.
    if (!journal.next() || journal.value(0).toString().compare(u"wal", Qt::CaseInsensitive) != 0)
        throw ObjectStoreError(ObjectStoreError::Case::openFailed,
                               QStringLiteral("the file does not support write-ahead logging"));
    // This setting belongs to the connection and is off by default; without it the ON DELETE
    // CASCADE clauses do nothing. SQLite ignores it inside a transaction, so it has to come before
    // `migrate`.
    run(db, QStringLiteral("PRAGMA foreign_keys=ON"), ObjectStoreError::Case::openFailed);
    run(db, QStringLiteral("PRAGMA synchronous=NORMAL"), ObjectStoreError::Case::openFailed);
}

// Each step commits together with its version number, so a failure leaves the file at the last
// complete step. With a file at 0 and a latest version of 1, step 1 runs; at the next opening 1 <=
// 1 skips it.
void migrate(QSqlDatabase& db)
{
    const int current = userVersion(db);
    // Refuses the file before changing its tables, as there are no steps that lead back down.
    if (current > ModelSchema::latestVersion())
        throw ObjectStoreError(ObjectStoreError::Case::newerSchema,
                               QStringLiteral("schema version %1, this app knows up to %2")
                                   .arg(current)
                                   .arg(ModelSchema::latestVersion()));
    for (const ModelSchema::Migration& step : ModelSchema::migrations()) {
        if (step.version <= current)
            continue;
        if (!db.transaction())
            throw ObjectStoreError(ObjectStoreError::Case::migrationFailed, db.lastError().text());
        try {
            for (const QString& statement : step.statements)
                run(db, statement, ObjectStoreError::Case::migrationFailed);
            // user_version lives in the file header, which the transaction covers.
            run(db, QStringLiteral("PRAGMA user_version = %1").arg(step.version),
                ObjectStoreError::Case::migrationFailed);
            if (!db.commit())
                throw ObjectStoreError(ObjectStoreError::Case::migrationFailed,
                                       db.lastError().text());
        } catch (...) {
            // Undoes the statements of this step that had already run, then lets the original
            // error through.
            db.rollback();
            throw;
        }
    }
}

} // namespace

// The context is given the member because the parameter has been moved from by then. This relies
// on `m_connectionName` being declared before `m_mainContext`.
ObjectStore::ObjectStore(QString filePath, QString connectionName)
    : m_filePath(std::move(filePath))
    , m_connectionName(std::move(connectionName))
    , m_mainContext(new ModelContext(m_connectionName))
{
}

ObjectStore::~ObjectStore()
{
    // The context goes first, while the connection it works through still exists.
    m_mainContext.reset();
    {
        // The inner block destroys this handle before removeDatabase, which would otherwise find
        // the connection still in use. Passing false avoids opening the database just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<ObjectStore> ObjectStore::open(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (info.isDir())
        throw ObjectStoreError(ObjectStoreError::Case::openFailed,
                               filePath + QStringLiteral(" is a folder"));
    // SQLite creates a missing file but not a missing folder. mkpath also succeeds when the folder
    // is already there.
    if (!QDir().mkpath(info.absolutePath()))
        throw ObjectStoreError(ObjectStoreError::Case::openFailed,
                               QStringLiteral("cannot create the folder ") + info.absolutePath());

    const QString connectionName = nextConnectionName();
    try {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
            if (!db.isValid())
                throw ObjectStoreError(ObjectStoreError::Case::openFailed,
                                       QStringLiteral("the SQLite driver is not available"));
            db.setDatabaseName(info.absoluteFilePath());
            // Has to be set before open() to take effect. A lock held by another connection is
            // then waited for, up to 5000 ms, before a statement fails.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            if (!db.open())
                throw ObjectStoreError(isDamage(db.lastError())
                                           ? ObjectStoreError::Case::damaged
                                           : ObjectStoreError::Case::openFailed,
                                       db.lastError().text());
            configure(db);
            checkIntegrity(db);
            migrate(db);
        }
        // Made after the block above has ended, so no local handle to the connection remains.
        return std::unique_ptr<ObjectStore>(
            new ObjectStore(info.absoluteFilePath(), connectionName));
    } catch (...) {
        {
            // Looks the connection up again by name, since the handle from the try block is gone
            // by now.
            QSqlDatabase db = QSqlDatabase::database(connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
}

QString ObjectStore::defaultFilePath()
{
    return QDir(AppFolders::applicationSupport()).filePath(QStringLiteral("Tessaplume.sqlite"));
}

// Asks the database on each call and keeps no copy; throws `ObjectStoreError` when the query
// fails.
int ObjectStore::schemaVersion() const
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    return userVersion(db);
}
