#pragma once

#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/RemoteConnection.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QWidget>

#include <memory>

// A store, a workspace store, settings and a stand-in main window in a scratch folder of their
// own, for the tray's view tests.
struct TrayTestWorld {
    std::unique_ptr<QTemporaryDir> dir = TestSupport::makeScratchDir();
    std::unique_ptr<ObjectStore> store = ObjectStore::open(dir->path() + "/store.sqlite");
    std::unique_ptr<WorkspaceStore> workspaces =
        WorkspaceStore::bootstrap(dir->path() + "/workspaces.json");
    UserDefaults defaults{dir->path() + "/defaults.json"};

    ~TrayTestWorld() { workspaces->waitForWrites(); }

    ModelContext& context() { return store->mainContext(); }

    QString makeFolder(const QString& relative)
    {
        QDir(dir->path()).mkpath(relative);
        return dir->path() + u'/' + relative;
    }

    BookmarkItem* addItem(const QString& name, const QString& folderPath, qint64 order)
    {
        auto* item = context().insert(std::make_unique<BookmarkItem>(
            name,
            ItemReference::create(QUrl::fromLocalFile(folderPath),
                                           ItemReference::Scope::withAccess),
            order, nullptr, false));
        context().save();
        return item;
    }

    RemoteConnection* addConnection(const QString& name, qint64 order)
    {
        auto* connection = context().insert(std::make_unique<RemoteConnection>(
            QUuid::createUuid(), name, QStringLiteral("sftp"), QStringLiteral("host.example"), 22,
            QStringLiteral("me"), QStringLiteral("acct-") + name, std::nullopt, std::nullopt,
            std::nullopt, order, QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt,
            std::nullopt));
        context().save();
        return connection;
    }
};
