#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/SessionBookmarkScope.h"
#include "Common/Utilities/WorkspaceSessionBridge.h"
#include "Domain/Models/RemoteConnection.h"
#include "FakeRemoteBrowser.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using TabList = NavigationCoordinator::TabList;

class WorkspaceSessionBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        root = m_scratch->path();
        for (const char* path : {"home/docs", "home/music", "outside/d"})
            QDir().mkpath(root + "/" + path);
        AppFolders::setRealHomeOverride(root + "/home");
        defaults = std::make_unique<UserDefaults>(root + "/defaults.json");
        recents = std::make_unique<RecentFoldersStore>(*defaults);
        store = ObjectStore::open(root + "/store.sqlite");
        savedConnection = store->mainContext().insert(std::make_unique<RemoteConnection>(
            QUuid::createUuid(), QStringLiteral("Build server"), QStringLiteral("sftp"),
            QStringLiteral("build.example"), 22, QStringLiteral("me"), QStringLiteral("acct"),
            std::nullopt, std::nullopt, std::nullopt, 0, QDateTime::currentDateTimeUtc(),
            std::nullopt, std::nullopt, std::nullopt));
        store->mainContext().save();
        coordinator = makeCoordinator(true);
    }

    void TearDown() override
    {
        scope.releaseAll();
        AppFolders::setRealHomeOverride({});
    }

    std::unique_ptr<NavigationCoordinator> makeCoordinator(bool canBrowseRemote)
    {
        NavigationCoordinator::Services services;
        services.defaults = defaults.get();
        services.recentFolders = recents.get();
        services.logAction = [](const QString&) {};
        if (canBrowseRemote) {
            services.makeRemoteBrowser = [](RemoteConnection& connection) -> QObject* {
                return new FakeRemoteBrowser(connection.id());
            };
        }
        return std::make_unique<NavigationCoordinator>(services);
    }

    QUrl folder(const QString& relative) const
    {
        return QUrl::fromLocalFile(root + "/" + relative);
    }

    QUrl home() const { return folder(QStringLiteral("home")); }

    PaneStartupMode restore(const WorkspaceSnapshot& snapshot)
    {
        return WorkspaceSessionBridge::restore(snapshot, *coordinator, scope, store->mainContext(),
                                               *defaults);
    }

    WorkspaceSnapshot capture(PaneStartupMode mode = PaneStartupMode::dual)
    {
        return WorkspaceSessionBridge::capture(*coordinator, mode, meta, *defaults);
    }

    static TabRecord local(const QString& path, qint64 index, bool active = false,
                           const QString& viewMode = QStringLiteral("list"))
    {
        TabRecord record;
        record.urlPath = path;
        record.viewModeRaw = viewMode;
        record.iconSize = 96;
        record.index = index;
        record.isActive = active;
        return record;
    }

    static TabRecord remote(const QUuid& connection, qint64 index, bool active = false)
    {
        TabRecord record;
        record.viewModeRaw = QStringLiteral("icon");
        record.iconSize = 128;
        record.index = index;
        record.isActive = active;
        record.remoteConnectionID = connection;
        return record;
    }

    static WorkspaceSnapshot snapshotOf(const QList<PanelSnapshotRecord>& panels)
    {
        WorkspaceSnapshot snapshot;
        snapshot.id = QUuid::createUuid();
        snapshot.paneModeRaw = QStringLiteral("quad");
        snapshot.activePanelRaw = QStringLiteral("right");
        snapshot.panels = panels;
        return snapshot;
    }

    QList<QUrl> folders(PanelID panel) const
    {
        QList<QUrl> urls;
        for (const TabStatePtr& tab : coordinator->tabs(panel))
            urls.append(tab->history().current);
        return urls;
    }

    qsizetype activeIndex(PanelID panel) const
    {
        const TabList tabs = coordinator->tabs(panel);
        const TabStatePtr active = coordinator->activeTab(panel);
        return tabs.indexOf(active);
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    QString root;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RecentFoldersStore> recents;
    std::unique_ptr<ObjectStore> store;
    RemoteConnection* savedConnection = nullptr;
    SessionBookmarkScope scope;
    std::unique_ptr<NavigationCoordinator> coordinator;
    WorkspaceSnapshot meta{QUuid::createUuid(),
                           QStringLiteral("Work"),
                           false,
                           3,
                           QDateTime::fromSecsSinceEpoch(1000, Qt::UTC),
                           QDateTime::fromSecsSinceEpoch(1000, Qt::UTC),
                           QStringLiteral("single"),
                           QStringLiteral("left"),
                           {},
                           {}};
};

TEST_F(WorkspaceSessionBridgeTest, CaptureRecordsEveryPanelAndKeepsTheIdentity)
{
    const TabStatePtr docs = coordinator->makeTab(folder("home/docs"), FileListViewMode::icon, 80);
    const TabStatePtr outside = coordinator->makeTab(folder("outside/d"));
    const TabStatePtr remoteTab = coordinator->makeRemoteTab(*savedConnection);
    coordinator->replaceTabs({docs, outside, remoteTab}, outside->id(), PanelID::right);
    coordinator->setActivePanel(PanelID::right);
    defaults->set(QStringLiteral("quadSplitHRatio"), 0.3);
    const QDateTime before = QDateTime::currentDateTimeUtc();

    const WorkspaceSnapshot snapshot = capture(PaneStartupMode::tripleVertical);

    EXPECT_EQ(snapshot.id, meta.id);
    EXPECT_EQ(snapshot.name, meta.name);
    EXPECT_EQ(snapshot.sortOrder, 3);
    EXPECT_EQ(snapshot.createdAt, meta.createdAt);
    EXPECT_GE(snapshot.updatedAt, before);
    EXPECT_EQ(snapshot.paneModeRaw, "tripleVertical");
    EXPECT_EQ(snapshot.activePanelRaw, "right");
    EXPECT_EQ(snapshot.layout.quadH, 0.3);
    ASSERT_EQ(snapshot.panels.size(), 6);
    QStringList names;
    for (const PanelSnapshotRecord& panel : snapshot.panels) {
        names << panel.panelRaw;
        EXPECT_EQ(panel.tabs.size(), panel.panelRaw == "right" ? 3 : 1);
    }
    EXPECT_EQ(names, QStringList({"left", "right", "bottomLeft", "bottomRight", "topMiddle",
                                  "bottomMiddle"}));

    const QList<TabRecord>& tabs = snapshot.panels[1].tabs;
    EXPECT_EQ(tabs[0].urlPath, root + "/home/docs");
    EXPECT_FALSE(tabs[0].bookmarkData.has_value());
    EXPECT_EQ(tabs[0].viewModeRaw, "icon");
    EXPECT_EQ(tabs[0].iconSize, 80);
    EXPECT_FALSE(tabs[0].isActive);
    EXPECT_EQ(tabs[1].urlPath, root + "/outside/d");
    ASSERT_TRUE(tabs[1].bookmarkData.has_value());
    EXPECT_TRUE(tabs[1].isActive);
    EXPECT_EQ(tabs[1].index, 1);
    EXPECT_EQ(tabs[2].urlPath, QString());
    EXPECT_FALSE(tabs[2].bookmarkData.has_value());
    EXPECT_EQ(tabs[2].remoteConnectionID, savedConnection->id());
    EXPECT_EQ(tabs[2].index, 2);
}

TEST_F(WorkspaceSessionBridgeTest, CaptureOfAMissingOutsideFolderKeepsItsPathOnly)
{
    coordinator->replaceTabs({coordinator->makeTab(folder("outside/gone"))}, std::nullopt,
                             PanelID::left);
    const TabRecord record = capture().panels[0].tabs[0];
    EXPECT_EQ(record.urlPath, root + "/outside/gone");
    EXPECT_FALSE(record.bookmarkData.has_value());
}

TEST_F(WorkspaceSessionBridgeTest, RoundTripRebuildsTabsAndHoldsAccessOutsideHome)
{
    const TabStatePtr docs =
        coordinator->makeTab(folder("home/docs"), FileListViewMode::column, 72);
    const TabStatePtr outside = coordinator->makeTab(folder("outside/d"));
    coordinator->replaceTabs({docs, outside}, outside->id(), PanelID::bottomLeft);
    const WorkspaceSnapshot snapshot = capture(PaneStartupMode::sixPanel);

    scope.startAccess(folder("home/music")); // held by an earlier restore
    auto other = makeCoordinator(true);
    std::swap(coordinator, other);
    EXPECT_EQ(restore(snapshot), PaneStartupMode::sixPanel);

    EXPECT_EQ(folders(PanelID::bottomLeft),
              QList<QUrl>({folder("home/docs"), folder("outside/d")}));
    EXPECT_EQ(activeIndex(PanelID::bottomLeft), 1);
    EXPECT_EQ(coordinator->tabs(PanelID::bottomLeft)[0]->viewMode(), FileListViewMode::column);
    EXPECT_EQ(coordinator->tabs(PanelID::bottomLeft)[0]->iconSize(), 72);
    EXPECT_NE(coordinator->tabs(PanelID::bottomLeft)[0]->id(), docs->id());
    EXPECT_EQ(scope.heldURLs(), QList<QUrl>({folder("outside/d")}));
    EXPECT_EQ(ItemReference::openAccessCount(folder("home/music")), 0);
}

TEST_F(WorkspaceSessionBridgeTest, UnresolvableBookmarkFallsBackToThePath)
{
    TabRecord record = local(root + "/outside/d", 0, true);
    record.bookmarkData = QByteArray("not a bookmark");
    restore(snapshotOf({{QStringLiteral("left"), {record}}}));
    EXPECT_EQ(folders(PanelID::left), QList<QUrl>({folder("outside/d")}));
    EXPECT_TRUE(scope.heldURLs().isEmpty());
}

TEST_F(WorkspaceSessionBridgeTest, EmptySnapshotGivesEveryPanelOneHomeTab)
{
    WorkspaceSnapshot snapshot = snapshotOf({});
    snapshot.activePanelRaw = QStringLiteral("middle");
    snapshot.paneModeRaw = QStringLiteral("Quad");
    EXPECT_EQ(restore(snapshot), PaneStartupMode::single);
    EXPECT_EQ(coordinator->activePanel(), PanelID::left);
    for (PanelID panel : allPanelIDs) {
        const TabList tabs = coordinator->tabs(panel);
        ASSERT_EQ(tabs.size(), 1);
        EXPECT_EQ(tabs[0]->history().current, home());
        EXPECT_EQ(tabs[0]->viewMode(), FileListViewMode::list);
        EXPECT_EQ(tabs[0]->iconSize(), 64);
        EXPECT_EQ(coordinator->activeTab(panel), tabs[0]);
    }
}

TEST_F(WorkspaceSessionBridgeTest, RecordsComeBackInIndexOrderWithTheRightActiveTab)
{
    struct Case {
        const char* name;
        QList<TabRecord> records;
        QList<QString> expectedFolders;
        qsizetype expectedActive;
    };
    const QString d = root + "/home/docs", m = root + "/home/music", o = root + "/outside/d";
    const QList<Case> cases = {
        {"indices 2, 0, 1", {local(o, 2), local(d, 0), local(m, 1, true)}, {d, m, o}, 1},
        {"no active record", {local(d, 0), local(m, 1)}, {d, m}, 0},
        {"two active: the later wins", {local(m, 1, true), local(d, 0, true)}, {d, m}, 1},
        {"equal indices keep their order", {local(m, 0), local(d, 0)}, {m, d}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore(snapshotOf({{QStringLiteral("topMiddle"), c.records}}));
        QList<QUrl> expected;
        for (const QString& path : c.expectedFolders)
            expected.append(QUrl::fromLocalFile(path));
        EXPECT_EQ(folders(PanelID::topMiddle), expected);
        EXPECT_EQ(activeIndex(PanelID::topMiddle), c.expectedActive);
    }
}

TEST_F(WorkspaceSessionBridgeTest, OnlyTheFirstRecordOfAPanelNameCounts)
{
    const QString d = root + "/home/docs", m = root + "/home/music";
    restore(snapshotOf({{QStringLiteral("left"), {local(d, 0)}},
                        {QStringLiteral("left"), {local(m, 0)}},
                        {QStringLiteral("nowhere"), {local(m, 0)}}}));
    EXPECT_EQ(folders(PanelID::left), QList<QUrl>({folder("home/docs")}));
    EXPECT_EQ(activeIndex(PanelID::left), 0);
    EXPECT_EQ(coordinator->activePanel(), PanelID::right);
}

TEST_F(WorkspaceSessionBridgeTest, ViewModeNamesMatchExactly)
{
    const QString d = root + "/home/docs";
    restore(snapshotOf({{QStringLiteral("left"),
                         {local(d, 0, false, "icon"), local(d, 1, false, "Icon"),
                          local(d, 2, false, "gallery"), local(d, 3, false, "")}}}));
    QList<FileListViewMode> modes;
    for (const TabStatePtr& tab : coordinator->tabs(PanelID::left))
        modes.append(tab->viewMode());
    EXPECT_EQ(modes, QList<FileListViewMode>({FileListViewMode::icon, FileListViewMode::list,
                                              FileListViewMode::gallery, FileListViewMode::list}));
}

TEST_F(WorkspaceSessionBridgeTest, RemoteRecordsNeedTheirSavedConnection)
{
    const QString d = root + "/home/docs";
    restore(snapshotOf(
        {{QStringLiteral("left"), {local(d, 0), remote(savedConnection->id(), 1, true)}},
         {QStringLiteral("right"), {remote(QUuid::createUuid(), 0, true)}},
         {QStringLiteral("bottomLeft"), {remote(QUuid::createUuid(), 0), local(d, 1, true)}}}));

    const TabList left = coordinator->tabs(PanelID::left);
    ASSERT_EQ(left.size(), 2);
    const RemoteTabBrowser* browser = RemoteTabBrowser::of(*left[1]);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->connectionID(), savedConnection->id());
    EXPECT_EQ(left[1]->history().current, home());
    EXPECT_EQ(left[1]->viewMode(), FileListViewMode::list);
    EXPECT_EQ(left[1]->iconSize(), 64);
    EXPECT_EQ(activeIndex(PanelID::left), 1);

    // The deleted connection's tab is gone; a panel left empty gets a home tab.
    EXPECT_EQ(folders(PanelID::right), QList<QUrl>({home()}));
    EXPECT_FALSE(coordinator->tabs(PanelID::right)[0]->isRemote());
    EXPECT_EQ(folders(PanelID::bottomLeft), QList<QUrl>({folder("home/docs")}));
}

TEST_F(WorkspaceSessionBridgeTest, WithoutRemoteBrowsingAHomeTabKeepsTheRemotePlace)
{
    coordinator = makeCoordinator(false);
    const QString d = root + "/home/docs";
    restore(snapshotOf({{QStringLiteral("left"),
                         {local(d, 0), remote(savedConnection->id(), 1, true), local(d, 2)}}}));
    EXPECT_EQ(folders(PanelID::left),
              QList<QUrl>({folder("home/docs"), home(), folder("home/docs")}));
    EXPECT_EQ(activeIndex(PanelID::left), 1);
}

TEST_F(WorkspaceSessionBridgeTest, RestoreAppliesOnlyTheRatiosItCarries)
{
    defaults->set(QStringLiteral("quadSplitHRatio"), 0.4);
    WorkspaceSnapshot snapshot = snapshotOf({});
    snapshot.layout.sixV = 0.7;
    restore(snapshot);
    EXPECT_EQ(defaults->number(QStringLiteral("sixSplitVRatio")), 0.7);
    EXPECT_EQ(defaults->number(QStringLiteral("quadSplitHRatio")), 0.4);
}

} // namespace
