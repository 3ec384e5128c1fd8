/*
 * Checks that panel tabs are written to an object store and come back from it, by hand and through
 * autosave. A test arranges tabs in a coordinator, lets a controller save them, then looks at the
 * stored records or restores them into a second coordinator over the same store. The fixture owns
 * the defaults, recent folders, store and bookmark scope that these coordinators and controllers
 * share. Stored records are read through the store's main context, while row counts come from a
 * separate database connection, so pending changes cannot pass for written ones.
 */
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/SessionBookmarkScope.h"
#include "Common/Utilities/TabSessionController.h"
#include "Domain/Models/TabSession.h"
#include "FakeRemoteBrowser.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace {

using TabList = NavigationCoordinator::TabList;

class TabSessionControllerTest : public ::testing::Test {
protected:
    // The defaults come before the recent folders, which are built on them, and the home override
    // is in place before a coordinator or controller exists.
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        root = m_scratch->path();
        for (const char* path : {"home/docs", "home/music", "outside/d", "outside/e"})
            QDir().mkpath(root + "/" + path);
        AppFolders::setRealHomeOverride(root + "/home");
        defaults = std::make_unique<UserDefaults>(root + "/defaults.json");
        recents = std::make_unique<RecentFoldersStore>(*defaults);
        store = ObjectStore::open(root + "/store.sqlite");
    }

    void TearDown() override { AppFolders::setRealHomeOverride({}); }

    // The services are raw pointers into the fixture, so a coordinator must not outlive the test.
    // Coordinators made in one test share the same defaults and recent folders.
    std::unique_ptr<NavigationCoordinator> makeCoordinator()
    {
        NavigationCoordinator::Services services;
        services.defaults = defaults.get();
        services.recentFolders = recents.get();
        services.logAction = [](const QString&) {};
        return std::make_unique<NavigationCoordinator>(services);
    }

    // Replaces any logError in the given options, so that a failed save shows up in errors.
    // Controllers made here share one scope, which lets a test ask which folders a restore holds
    // open.
    std::unique_ptr<TabSessionController> makeController(NavigationCoordinator& coordinator,
                                                         TabSessionOptions options = {})
    {
        options.logError = [this](const QString& line) { errors << line; };
        return std::make_unique<TabSessionController>(store->mainContext(), coordinator, &scope,
                                                      options);
    }

    QUrl folder(const QString& relative) const
    {
        return QUrl::fromLocalFile(root + "/" + relative);
    }

    // The tab's URL is an ordinary local one; the browser attached to it is what makes it count as
    // remote and keeps it out of the session.
    static TabStatePtr remoteTab(NavigationCoordinator& coordinator)
    {
        const TabStatePtr tab = coordinator.makeTab(QUrl::fromLocalFile("/"));
        tab->setRemoteBrowser(new FakeRemoteBrowser);
        return tab;
    }

    QList<TabSession*> stored(const QString& panel)
    {
        QList<TabSession*> records = store->mainContext().fetch<TabSession>(
            [&](const TabSession& record) { return record.panelRaw() == panel; });
        // Sorting by the stored index makes position 0 the first tab of the panel, whatever order
        // the fetch returns.
        std::sort(records.begin(), records.end(),
                  [](auto* a, auto* b) { return a->index() < b->index(); });
        return records;
    }

    // Rows in the file, read through a connection of its own.
    int rowsOnDisk()
    {
        // Stays -1 if the query gives no row, which no expected count can match. The checks here
        // are EXPECT because ASSERT needs a function that returns void.
        int count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "session-rows");
            db.setDatabaseName(store->filePath());
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec("SELECT count(*) FROM \"TabSession\""));
            if (query.next())
                count = query.value(0).toInt();
        }
        // The database and query objects must be destroyed first, hence the inner block; Qt warns
        // that the connection is still in use if it is removed while they live.
        QSqlDatabase::removeDatabase("session-rows");
        return count;
    }

    // Changes the store's file behind its back, through a second connection, so a test can make
    // SQLite itself refuse a write.
    void execOnDisk(const QString& sql)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "session-ddl");
            db.setDatabaseName(store->filePath());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(sql));
        }
        QSqlDatabase::removeDatabase("session-ddl");
    }

    // Members are destroyed in reverse order, so the store closes its file before the scratch
    // folder is removed, and the recent folders go before the defaults they refer to.
    std::unique_ptr<QTemporaryDir> m_scratch;
    QString root;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RecentFoldersStore> recents;
    std::unique_ptr<ObjectStore> store;
    SessionBookmarkScope scope;
    QStringList errors;
};

TEST_F(TabSessionControllerTest, LocalTabsComeBackInTheNextWindow)
{
    {
        // The first window lives in this block only, so nothing but the store can carry its tabs
        // to the second coordinator below.
        const auto coordinator = makeCoordinator();
        const TabStatePtr inHome = coordinator->makeTab(folder("home/docs"));
        const TabStatePtr outside =
            coordinator->makeTab(folder("outside/d"), FileListViewMode::icon, 96);
        coordinator->replaceTabs({inHome, outside}, outside->id(), PanelID::left);
        const TabStatePtr local = coordinator->makeTab(folder("home/music"));
        const TabStatePtr remote = remoteTab(*coordinator);
        coordinator->replaceTabs({local, remote}, remote->id(), PanelID::right);
        // This panel holds nothing but a remote tab, so it leaves no record at all.
        coordinator->replaceTabs({remoteTab(*coordinator)}, std::nullopt, PanelID::bottomLeft);
        coordinator->setActivePanel(PanelID::right);
        makeController(*coordinator)->saveSession();
    }
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    const QList<TabSession*> left = stored("left");
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0]->urlPath(), root + "/home/docs");
    EXPECT_FALSE(left[0]->bookmarkData().has_value()); // the home grant covers it
    EXPECT_TRUE(left[1]->bookmarkData().has_value());
    EXPECT_EQ(left[1]->viewModeRaw(), "icon");
    EXPECT_TRUE(left[1]->isActive());
    ASSERT_EQ(stored("right").size(), 1);
    EXPECT_FALSE(stored("right")[0]->isActive()); // the active tab was remote
    EXPECT_TRUE(stored("bottomLeft").isEmpty());
    // Two for left, one for right, none for bottomLeft and one for each of the three others: 2 + 1
    // + 0 + 3 = 6.
    EXPECT_EQ(rowsOnDisk(), 6); // with the home tabs of the three untouched panels

    const auto coordinator = makeCoordinator();
    // Taken before the restore, to show later that a panel without records keeps the very tab it
    // started with.
    const TabStatePtr bottomLeftHome = coordinator->activeTab(PanelID::bottomLeft);
    makeController(*coordinator)->restoreSession();

    const TabList restoredLeft = coordinator->tabs(PanelID::left);
    ASSERT_EQ(restoredLeft.size(), 2);
    EXPECT_EQ(restoredLeft[0]->history().current, folder("home/docs"));
    EXPECT_EQ(restoredLeft[1]->history().current, folder("outside/d"));
    EXPECT_EQ(restoredLeft[1]->viewMode(), FileListViewMode::icon);
    EXPECT_EQ(restoredLeft[1]->iconSize(), 96);
    EXPECT_EQ(coordinator->activeTab(PanelID::left), restoredLeft[1]);
    // The folder under home was stored without a bookmark, so the restore opens no access for it.
    EXPECT_EQ(scope.heldURLs(), QList<QUrl>{folder("outside/d")});

    ASSERT_EQ(coordinator->tabs(PanelID::right).size(), 1);
    // No record of this panel is marked active, so the restore has to choose, and takes the one
    // tab that is left.
    EXPECT_EQ(coordinator->activeTab(PanelID::right)->history().current, folder("home/music"));
    EXPECT_EQ(coordinator->tabs(PanelID::bottomLeft), TabList{bottomLeftHome});
    EXPECT_EQ(coordinator->activePanel(), PanelID::left); // the session keeps no active panel
}

TEST_F(TabSessionControllerTest, StoredRecordsAreReadLeniently)
{
    ModelContext& context = store->mainContext();
    // Builds a valid record and then overwrites the view mode as text, because the enum cannot
    // express an unknown mode such as "carousel".
    const auto record = [&](const char* panel, int index, const char* path, const char* mode,
                            bool active) {
        auto session = std::make_unique<TabSession>(panel, index, root + "/" + path, std::nullopt,
                                                    FileListViewMode::list, 64, active);
        session->setViewModeRaw(mode);
        context.insert(std::move(session));
    };
    // Records go in out of order on purpose: both the panel and the position of a restored tab
    // must come from its fields, not from the order of insertion.
    record("right", 0, "outside/d", "column", true);
    record("nowhere", 1, "outside/e", "list", false);
    record("left", 0, "outside/d", "carousel", false);
    record("right", 1, "gone/away", "gallery", true);
    // A bookmark that no longer resolves opens the stored path.
    auto broken =
        std::make_unique<TabSession>("bottomRight", 0, root + "/outside/e", QByteArray("stale"),
                                     FileListViewMode::list, 64, false);
    context.insert(std::move(broken));
    context.save();

    const auto coordinator = makeCoordinator();
    makeController(*coordinator)->restoreSession();

    const TabList left = coordinator->tabs(PanelID::left);
    // The record of the unknown panel "nowhere" lands here, behind the other one because its index
    // is 1.
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0]->history().current, folder("outside/d"));
    // The unknown "carousel" falls back to the list mode.
    EXPECT_EQ(left[0]->viewMode(), FileListViewMode::list);
    EXPECT_EQ(left[1]->history().current, folder("outside/e"));
    // Neither record is active, so the first tab is chosen.
    EXPECT_EQ(coordinator->activeTab(PanelID::left), left[0]);

    const TabList right = coordinator->tabs(PanelID::right);
    ASSERT_EQ(right.size(), 2);
    EXPECT_EQ(right[1]->history().current, folder("gone/away")); // never dropped
    EXPECT_EQ(right[1]->viewMode(), FileListViewMode::gallery);
    EXPECT_EQ(coordinator->activeTab(PanelID::right), right[1]); // the later active record

    EXPECT_EQ(coordinator->activeTab(PanelID::bottomRight)->history().current, folder("outside/e"));
    // No record carried a bookmark that resolves, so the restore had no access to hold.
    EXPECT_TRUE(scope.heldURLs().isEmpty());
}

TEST_F(TabSessionControllerTest, ABurstOfChangesIsSavedOnceOnTheNextTurn)
{
    const auto coordinator = makeCoordinator();
    int mirrors = 0;
    bool switching = false;
    TabSessionOptions options;
    options.scheduleMirror = [&] { ++mirrors; };
    // Reads the variable at each call, so the test can begin a workspace switch later by setting
    // it.
    options.isSwitchingWorkspace = [&] { return switching; };
    const auto controller = makeController(*coordinator, options);
    controller->startAutosave();
    // Created after autosave has started, so it counts just the saves that follow the changes
    // below.
    QSignalSpy saved(&store->mainContext(), &ModelContext::saved);

    coordinator->navigate(folder("outside/d"));
    coordinator->newTab(folder("home/docs"), PanelID::right);
    coordinator->setActivePanel(PanelID::right);
    // The changes have only queued a save; it runs when the event loop does.
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(mirrors, 4); // one per signature change: the new tab counts, then activates

    // Lets the queued save run: three calls above, but one saved signal.
    QCoreApplication::processEvents();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(stored("left")[0]->urlPath(), root + "/outside/d");
    // The panel's own first tab and the new one.
    EXPECT_EQ(stored("right").size(), 2);

    // During a workspace switch a change asks for no mirror but still queues an autosave.
    // Cancelling it before the event loop runs keeps the half-switched tabs out of the store, so
    // the saved count stays at 1.
    switching = true;
    coordinator->goBack(PanelID::left);
    EXPECT_EQ(mirrors, 4);
    EXPECT_TRUE(controller->hasPendingAutosave());
    controller->cancelPendingAutosave();
    QCoreApplication::processEvents();
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(TabSessionControllerTest, AFailedSaveKeepsThePreviousSessionAndLaterSavesWork)
{
    // A refused record (the store drops it and keeps the rest pending) and a plain write
    // failure (the store keeps everything pending).
    const char* const failures[] = {"SELECT RAISE(ABORT, 'refused')",
                                    "INSERT INTO \"NoSuchTable\" VALUES (1)"};
    const auto coordinator = makeCoordinator();
    const auto controller = makeController(*coordinator);
    coordinator->navigate(folder("outside/d"), PanelID::left);
    controller->saveSession();
    // One tab in each of the six panels; navigating changed the left tab but added none.
    ASSERT_EQ(rowsOnDisk(), 6);

    // The other five panels keep one row each, so the left panel has expectedRows - 5. The count
    // goes from 6 to 7 in the first pass and from 7 to 8 in the second.
    qsizetype expectedRows = 6;
    for (const char* failure : failures) {
        SCOPED_TRACE(failure);
        errors.clear();
        // SQLite accepts a trigger whose body names a missing table and reports the error when an
        // insert would fire it, so both failures strike during the save and not here.
        execOnDisk(QStringLiteral("CREATE TRIGGER refuse_tabs BEFORE INSERT ON \"TabSession\" "
                                  "BEGIN %1; END")
                       .arg(failure));
        const TabStatePtr added = coordinator->newTab(folder("outside/e"), PanelID::left);
        controller->saveSession();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith("saveSession failed: ")) << errors[0].toStdString();
        // The controller must undo its pending work after a failure. Whatever stayed pending would
        // be written by the next save of the same context, which the plain save below stands for.
        EXPECT_FALSE(store->mainContext().hasChanges());
        EXPECT_EQ(rowsOnDisk(), expectedRows);
        EXPECT_EQ(stored("left").size(), expectedRows - 5);

        // Another part of the app saving now must not write half a session.
        store->mainContext().save();
        EXPECT_EQ(rowsOnDisk(), expectedRows);

        execOnDisk("DROP TRIGGER refuse_tabs");
        // The coordinator still has the added tab, so with the trigger gone a plain retry stores
        // it.
        controller->saveSession();
        // Still the one message from the failed save; the retry logged nothing.
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(rowsOnDisk(), ++expectedRows);
        const QList<TabSession*> left = stored("left");
        ASSERT_EQ(left.size(), expectedRows - 5);
        EXPECT_EQ(left.last()->urlPath(), root + "/outside/e");
        EXPECT_TRUE(left.last()->isActive());
        EXPECT_EQ(left.first()->urlPath(), root + "/outside/d");
    }
}

} // namespace
