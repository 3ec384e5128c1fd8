/*
 * Exercises a NavigationCoordinator: six panels of tabs, their histories, the session signature,
 * column layouts, and remote tabs that are stashed per workspace and put back. make() builds one
 * from services that log actions, count closed searches and supply plain QObjects as folder
 * models. Tests place tabs with fillPanel(), remoteTab() and replaceTabs(), issue commands, and
 * compare the tab lists by pointer. Work on a remote browser is put off to a later turn of the
 * event loop, so runPendingTasks() must run before its call counts mean anything. Coordinators
 * made in one test share defaults and recent folders, which is how saved state is reloaded.
 */
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/SessionBookmarkScope.h"
#include "FakeRemoteBrowser.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

using TabList = NavigationCoordinator::TabList;

struct RemoteTab {
    TabStatePtr tab;
    // Shared with the fake browser, so the counts can still be read once the tab or the
    // coordinator is gone.
    std::shared_ptr<RemoteBrowserCalls> calls;
};

class NavigationCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        root = m_scratch->path();
        for (const char* path : {"home", "a/b/c", "d", "e"})
            QDir().mkpath(root + "/" + path);
        // Has to be set before a coordinator is made, because tabs without a start folder open at
        // this home.
        AppFolders::setRealHomeOverride(root + "/home");
        defaults = std::make_unique<UserDefaults>(root + "/defaults.json");
        recents = std::make_unique<RecentFoldersStore>(*defaults);
    }

    // The override is static and would otherwise carry over into whichever test runs next.
    void TearDown() override { AppFolders::setRealHomeOverride({}); }

    std::unique_ptr<NavigationCoordinator> make(std::optional<QUrl> start = std::nullopt)
    {
        // The services hold raw pointers to the fixture's objects and callbacks that capture
        // `this`, so a coordinator must be gone before the fixture is. Coordinators local to a
        // test body meet this.
        NavigationCoordinator::Services services;
        services.defaults = defaults.get();
        services.recentFolders = recents.get();
        services.logAction = [this](const QString& line) { log << line; };
        services.folderModels.makeFolderModel = [](const QUrl&) { return new QObject; };
        services.folderModels.closeSearch = [this](QObject* model) { closedSearches << model; };
        return std::make_unique<NavigationCoordinator>(services, start);
    }

    QUrl folder(const QString& relative) const
    {
        return QUrl::fromLocalFile(root + "/" + relative);
    }

    // Builds a tab at "/" with a fake browser attached. Each call gets its own random connection
    // unless one is given; pass the same id twice to get two tabs for one server. The tab is not
    // yet in a panel: the caller places it.
    static RemoteTab remoteTab(NavigationCoordinator& coordinator,
                               QUuid connection = QUuid::createUuid(), bool canGoBack = false)
    {
        auto* browser = new FakeRemoteBrowser(connection, canGoBack);
        RemoteTab remote{coordinator.makeTab(QUrl::fromLocalFile("/")), browser->calls};
        remote.tab->setRemoteBrowser(browser);
        return remote;
    }

    // A panel holding `count` new local tabs, the one at `activeIndex` active.
    TabList fillPanel(NavigationCoordinator& coordinator, PanelID panel, int count, int activeIndex)
    {
        TabList tabs;
        for (int i = 0; i < count; ++i)
            tabs.append(coordinator.makeTab(folder("d")));
        coordinator.replaceTabs(tabs, tabs[activeIndex]->id(), panel);
        return tabs;
    }

    // Runs the browser calls that were queued by earlier commands. Checking a count of 0 means
    // little until this has been called.
    static void runPendingTasks() { QCoreApplication::processEvents(); }

    // Paths in the order the store keeps them, newest first.
    QStringList recentPaths() const
    {
        QStringList paths;
        for (const RecentFolderEntry& entry : recents->entries())
            paths << entry.path;
        return paths;
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    QString root;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RecentFoldersStore> recents;
    QStringList log;
    QList<QObject*> closedSearches;
};

TEST_F(NavigationCoordinatorTest, StartsWithSixPanelsOfOneListTabEach)
{
    const auto coordinator = make();
    EXPECT_EQ(coordinator->activePanel(), PanelID::left);
    QSet<QUuid> ids;
    for (PanelID panel : allPanelIDs) {
        const TabList tabs = coordinator->tabs(panel);
        ASSERT_EQ(tabs.size(), 1);
        EXPECT_EQ(coordinator->activeTab(panel), tabs.first());
        EXPECT_EQ(tabs.first()->history().current, folder("home"));
        EXPECT_EQ(tabs.first()->history().maxDepth, 50);
        EXPECT_EQ(tabs.first()->viewMode(), FileListViewMode::list);
        EXPECT_EQ(tabs.first()->iconSize(), 64);
        EXPECT_NE(tabs.first()->viewModel(), nullptr);
        ids.insert(tabs.first()->id());
    }
    // The set drops duplicates, so a size of 6 proves that no two panels share a tab id.
    EXPECT_EQ(ids.size(), 6);
    EXPECT_EQ(coordinator->activeURL(), folder("home"));

    // The signature is the active panel, "#", then one part per panel joined by "|". A part holds
    // the panel name, its number of tabs, the active tab's id in upper case, its folder, view mode
    // and icon size.
    const QString signature = coordinator->autosaveSignature();
    ASSERT_TRUE(signature.startsWith("left#"));
    // Skips the five characters of "left#".
    const QStringList parts = signature.mid(5).split('|');
    ASSERT_EQ(parts.size(), 6);
    const auto leftID = coordinator->activeTab(PanelID::left)->id();
    EXPECT_EQ(parts[0], "left:1:" + leftID.toString(QUuid::WithoutBraces).toUpper() + ":" + root
                            + "/home:list:64");
    for (const QString& part : parts)
        EXPECT_TRUE(part.endsWith(":list:64")) << part.toStdString();

    // The start folder is tidied before it is used: "a/b/../b" opens as "a/b".
    const auto started = make(folder("a/b/../b"));
    EXPECT_EQ(started->activeURL(), folder("a/b"));
}

TEST_F(NavigationCoordinatorTest, ActivePanelChangeIsLoggedOnce)
{
    const auto coordinator = make();
    QSignalSpy changed(coordinator.get(), &NavigationCoordinator::activePanelChanged);
    // Left is active from the start, so setting it again must neither log nor signal.
    coordinator->setActivePanel(PanelID::left);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(changed.count(), 0);

    coordinator->setActivePanel(PanelID::bottomRight);
    EXPECT_EQ(log, QStringList{"active panel left \u2192 bottomRight"});
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(NavigationCoordinatorTest, NavigateLogsPushesAndRecords)
{
    const auto coordinator = make();
    coordinator->setActivePanel(PanelID::right);
    // Switching to the right panel wrote a log line of its own, which would spoil the exact
    // comparison below.
    log.clear();

    // Without a panel argument the active one is used, so the right tab moves and the left tab
    // stays at home.
    coordinator->navigate(folder("a/b"));
    const TabStatePtr tab = coordinator->activeTab(PanelID::right);
    EXPECT_EQ(log, QStringList{"navigate \u2192 'b' panel=right"});
    EXPECT_EQ(tab->history().current, folder("a/b"));
    EXPECT_EQ(tab->history().back, QList<QUrl>{folder("home")});
    EXPECT_EQ(recentPaths(), QStringList{root + "/a/b"});
    EXPECT_EQ(coordinator->activeTab(PanelID::left)->history().current, folder("home"));

    // The folder already shown: logged and recorded, history unchanged.
    coordinator->navigate(folder("a/b/"), PanelID::right);
    EXPECT_EQ(log.size(), 2);
    EXPECT_EQ(tab->history().back.size(), 1);

    // A panel whose active id names no tab still logs and records.
    coordinator->setPanelActiveTabID(PanelID::left, QUuid::createUuid());
    coordinator->navigate(folder("d"), PanelID::left);
    EXPECT_EQ(log.last(), "navigate \u2192 'd' panel=left");
    // "a/b" was visited twice but is listed once, behind the newer "d".
    EXPECT_EQ(recentPaths(), (QStringList{root + "/d", root + "/a/b"}));
    EXPECT_TRUE(coordinator->tabs(PanelID::left).first()->history().back.isEmpty());
}

TEST_F(NavigationCoordinatorTest, UpBackAndForwardOnALocalTab)
{
    const auto coordinator = make(folder("a/b/c"));
    const TabStatePtr tab = coordinator->activeTab();

    // Going up is a real step: it pushes onto the history and records the parent among the recent
    // folders. Unlike navigate() it writes no log line.
    coordinator->goUp();
    EXPECT_EQ(tab->history().current, folder("a/b"));
    EXPECT_EQ(recentPaths(), QStringList{root + "/a/b"});
    EXPECT_TRUE(coordinator->canGoBack());
    EXPECT_TRUE(log.isEmpty());

    coordinator->goBack();
    EXPECT_EQ(tab->history().current, folder("a/b/c"));
    EXPECT_FALSE(coordinator->canGoBack());
    coordinator->goForward();
    EXPECT_EQ(tab->history().current, folder("a/b"));
    EXPECT_EQ(recentPaths().size(), 1); // back and forward record nothing

    // "/" has no parent, so going up must not push a second "/" or record it. The count stays 1
    // because both coordinators use the same recents store.
    const auto atRoot = make(QUrl::fromLocalFile("/"));
    atRoot->goUp();
    EXPECT_EQ(atRoot->activeURL(), QUrl::fromLocalFile("/"));
    EXPECT_FALSE(atRoot->canGoBack());
    EXPECT_EQ(recentPaths().size(), 1);
}

TEST_F(NavigationCoordinatorTest, RemoteTabsGoUpAndBackThroughTheirBrowserLater)
{
    const auto coordinator = make(folder("a/b"));
    const RemoteTab remote = remoteTab(*coordinator, QUuid::createUuid(), true);
    coordinator->replaceTabs({remote.tab}, std::nullopt, PanelID::left);
    // Pushing and going back leaves the tab with an empty back list and "d" ahead of it. A true
    // canGoBack() can then come only from the browser, and goForward() has somewhere to go.
    remote.tab->push(folder("d"));
    remote.tab->goBack();
    EXPECT_TRUE(coordinator->canGoBack()); // the browser's back stack, not the tab's history

    coordinator->goUp();
    coordinator->goBack();
    EXPECT_EQ(remote.calls->navigateUp, 0); // started on a later turn, not inline
    runPendingTasks();
    EXPECT_EQ(remote.calls->navigateUp, 1);
    EXPECT_EQ(remote.calls->goBack, 1);
    // The browser did the moving, so the tab's own history and the recent folders are untouched.
    EXPECT_EQ(remote.tab->history().current, QUrl::fromLocalFile("/"));
    EXPECT_TRUE(recents->entries().isEmpty());

    // Forward uses the tab's own history even for a remote tab.
    coordinator->goForward();
    EXPECT_EQ(remote.tab->history().current, folder("d"));

    // Here the browser reports that it cannot go back, and the coordinator passes that answer on.
    const RemoteTab stuck = remoteTab(*coordinator, QUuid::createUuid(), false);
    coordinator->replaceTabs({stuck.tab}, std::nullopt, PanelID::right);
    EXPECT_FALSE(coordinator->canGoBack(PanelID::right));
}

TEST_F(NavigationCoordinatorTest, ClosingATabChoosesTheNextActiveTab)
{
    struct Case {
        const char* name;
        int count;
        int active;
        int closed;
        int expectedActive; // index in the original list
    };
    // With five tabs and number 2 active, closing it activates the old number 3, which slides into
    // the same position. With three tabs and the last one active there is no right neighbour, so
    // number 1 takes over.
    const Case cases[] = {
        {"active in the middle: right neighbour", 5, 2, 2, 3},
        {"active last: new last", 3, 2, 2, 1},
        {"inactive closed: active stays", 4, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto coordinator = make();
        const TabList tabs = fillPanel(*coordinator, PanelID::left, c.count, c.active);
        // The list belongs to the fixture and lasts through the loop, so it is emptied to see just
        // the one search that this case closes.
        closedSearches.clear();
        coordinator->closeTab(tabs[c.closed]->id());
        EXPECT_EQ(coordinator->tabs().size(), c.count - 1);
        EXPECT_FALSE(coordinator->tabs().contains(tabs[c.closed]));
        EXPECT_EQ(coordinator->activeTab(), tabs[c.expectedActive]);
        EXPECT_EQ(closedSearches, QList<QObject*>{tabs[c.closed]->viewModel()});
    }
}

TEST_F(NavigationCoordinatorTest, TheLastTabOfAPanelIsNeverClosed)
{
    const auto coordinator = make();
    const RemoteTab remote = remoteTab(*coordinator);
    coordinator->replaceTabs({remote.tab}, std::nullopt, PanelID::left);
    // Both calls must do nothing: the first because the panel would be left without a tab, the
    // second because the id matches no tab. The queue is run afterwards so that a wrongly
    // scheduled disconnect would show.
    coordinator->closeActiveTab();
    coordinator->closeTab(QUuid::createUuid());
    runPendingTasks();
    EXPECT_EQ(coordinator->tabs(), TabList{remote.tab});
    EXPECT_EQ(remote.calls->disconnect, 0);
    EXPECT_TRUE(closedSearches.isEmpty());
}

TEST_F(NavigationCoordinatorTest, ClosingRemoteTabsDisconnectsThemAfterwards)
{
    const auto coordinator = make();
    const TabList locals = fillPanel(*coordinator, PanelID::left, 2, 0);
    const RemoteTab first = remoteTab(*coordinator);
    const RemoteTab second = remoteTab(*coordinator);
    // Mixing the kinds shows that local tabs close without a disconnect and remote ones with one.
    // The active tab is still locals[0].
    coordinator->setPanelTabs(PanelID::left, {locals[0], first.tab, locals[1], second.tab});

    coordinator->closeTab(first.tab->id());
    EXPECT_EQ(first.calls->disconnect, 0);
    runPendingTasks();
    EXPECT_EQ(first.calls->disconnect, 1);

    // Closes locals[0], which was active, and the second remote tab. The tab that was spared
    // becomes active.
    coordinator->closeOtherTabs(locals[1]->id());
    runPendingTasks();
    EXPECT_EQ(second.calls->disconnect, 1);
    EXPECT_EQ(coordinator->tabs(), TabList{locals[1]});
    EXPECT_EQ(coordinator->activeTab(), locals[1]);
    // One for each closed tab, remote or local: first, locals[0] and second.
    EXPECT_EQ(closedSearches.size(), 3);
}

TEST_F(NavigationCoordinatorTest, TabCommandsCycleMoveAndReplace)
{
    const auto coordinator = make();
    const TabList tabs = fillPanel(*coordinator, PanelID::right, 3, 2);

    // Both directions wrap around: from the last of three tabs to the first, then from the first
    // back to the last. In a panel with a single tab they change nothing.
    coordinator->nextTab(PanelID::right);
    EXPECT_EQ(coordinator->activeTab(PanelID::right), tabs[0]);
    coordinator->previousTab(PanelID::right);
    EXPECT_EQ(coordinator->activeTab(PanelID::right), tabs[2]);
    const TabStatePtr lone = coordinator->activeTab(PanelID::left);
    coordinator->nextTab(PanelID::left);
    coordinator->previousTab(PanelID::left);
    EXPECT_EQ(coordinator->activeTab(PanelID::left), lone);

    // Targets outside the list are clamped. 99 puts the tab at the end, giving 1, 2, 0, and -4
    // puts it at the front again. The active tab is followed by id, so tabs[2] stays active while
    // its position changes.
    coordinator->moveTab(tabs[0]->id(), 99, PanelID::right);
    EXPECT_EQ(coordinator->tabs(PanelID::right), (TabList{tabs[1], tabs[2], tabs[0]}));
    coordinator->moveTab(tabs[0]->id(), -4, PanelID::right);
    EXPECT_EQ(coordinator->tabs(PanelID::right), (TabList{tabs[0], tabs[1], tabs[2]}));
    EXPECT_EQ(coordinator->activeTab(PanelID::right), tabs[2]);

    coordinator->setActiveTab(lone->id(), PanelID::right); // not a tab of that panel
    EXPECT_EQ(coordinator->activeTab(PanelID::right), tabs[2]);

    // An empty list is refused, which keeps a panel from ending up with no tab at all.
    coordinator->replaceTabs({}, std::nullopt, PanelID::right);
    EXPECT_EQ(coordinator->tabs(PanelID::right).size(), 3);
    const TabList fresh{coordinator->makeTab(folder("d")), coordinator->makeTab(folder("e"))};
    // An active id that names none of the new tabs falls back to the first one.
    coordinator->replaceTabs(fresh, QUuid::createUuid(), PanelID::right);
    EXPECT_EQ(coordinator->activeTab(PanelID::right), fresh[0]);
    // Replacing tabs is not closing them, so the searches of those replaced are not closed here.
    EXPECT_TRUE(closedSearches.isEmpty());
}

TEST_F(NavigationCoordinatorTest, NewTabStartsAtTheConfiguredOrCurrentFolder)
{
    const auto coordinator = make(folder("a"));
    coordinator->setActivePanel(PanelID::right);
    coordinator->navigate(folder("d"));

    // No start folder is configured yet, so the tab opens where the active tab of the active panel
    // is, and it becomes active.
    const TabStatePtr followed = coordinator->newTab();
    EXPECT_EQ(followed->history().current, folder("d"));
    EXPECT_EQ(coordinator->activeTab(), followed);
    EXPECT_EQ(coordinator->tabs().size(), 2);

    // An explicit folder and panel are honoured without moving the focus: right remains the active
    // panel.
    const TabStatePtr given = coordinator->newTab(folder("e"), PanelID::left);
    EXPECT_EQ(given->history().current, folder("e"));
    EXPECT_EQ(coordinator->activePanel(), PanelID::right);

    // The folder does not exist, and the path is used all the same; there is no fallback to the
    // current folder.
    defaults->set("newTabStartPath", root + "/missing");
    EXPECT_EQ(coordinator->newTab()->history().current, folder("missing"));

    // A bookmark that no longer resolves falls back to the path.
    defaults->setData("newTabStartBookmark", QByteArray("not a bookmark"));
    EXPECT_EQ(coordinator->newTab()->history().current, folder("missing"));

    SessionBookmarkScope scope;
    // A bookmark that resolves wins over the stored path, and the scope then holds its folder.
    coordinator->setBookmarkScope(&scope);
    defaults->setData("newTabStartBookmark",
                      ItemReference::create(
                          folder("a/b"), ItemReference::Scope::withAccess));
    EXPECT_EQ(coordinator->newTab()->history().current, folder("a/b"));
    EXPECT_EQ(scope.heldURLs(), QList<QUrl>{folder("a/b")});
    EXPECT_EQ(recentPaths(), QStringList{root + "/d"}); // new tabs are not recorded
}

TEST_F(NavigationCoordinatorTest, SignatureFollowsOnlyWhatTheSessionSaves)
{
    const auto coordinator = make(folder("a"));
    const TabStatePtr active = coordinator->activeTab();
    const TabStatePtr inactive = coordinator->newTab(folder("d"));
    // newTab() made the second tab active, so the first is activated again before the spy starts
    // counting.
    coordinator->setActiveTab(active->id());
    QSignalSpy changed(coordinator.get(), &NavigationCoordinator::autosaveSignatureChanged);

    // The signature holds just the folder of the active tab in a panel. A move in an inactive tab,
    // a title override or a column order must therefore not signal.
    inactive->push(folder("e"));
    coordinator->setEffectiveTitleOverride(QStringLiteral("Search results"));
    coordinator->setColumnOrder({FileListColumn::size, FileListColumn::name});
    EXPECT_EQ(changed.count(), 0);

    // Six changes, one signal each: folder, view mode, icon size, active panel, active tab of the
    // left panel, and its number of tabs. From the fourth on the active panel is topMiddle, so the
    // last two must name the left panel.
    coordinator->navigate(folder("a/b"));
    active->setViewMode(FileListViewMode::icon);
    active->setIconSize(96.7);
    coordinator->setActivePanel(PanelID::topMiddle);
    coordinator->setActiveTab(inactive->id(), PanelID::left);
    coordinator->closeTab(active->id(), PanelID::left);
    EXPECT_EQ(changed.count(), 6);
    EXPECT_TRUE(coordinator->autosaveSignature().startsWith("topMiddle#left:1:"));

    coordinator->setActivePanel(PanelID::left);
    // The push to "e" made while this tab was inactive shows up now that it is the active one. It
    // kept list view and size 64, as the icon settings went to the other tab.
    EXPECT_TRUE(coordinator->autosaveSignature().contains(":" + root + "/e:list:64|right:1:"));

    // A change seen by a tab that already left the panels is not a session change.
    changed.clear();
    // The test still holds a pointer to the closed tab, so the tab can change. The coordinator
    // must no longer react to it.
    active->setIconSize(12);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(NavigationCoordinatorTest, ColumnLayoutIsPersistedPerPanelOnlyWhenChanged)
{
    // The stored order is repaired on loading: "bogus" and the second "size" are dropped, and the
    // columns that were not named follow in their usual order. Of the widths just "kind" survives,
    // so neither "name" nor the unknown "x" may carry one.
    defaults->set("columnOrder.right", QStringList{"size", "bogus", "name", "size"});
    defaults->set("columnWidth.right", QVariantMap{{"name", 300}, {"kind", 90.5}, {"x", 1}});
    const auto coordinator = make();

    EXPECT_EQ(coordinator->columnOrder(PanelID::right),
              (QList<FileListColumn>{FileListColumn::size, FileListColumn::name,
                                     FileListColumn::kind, FileListColumn::tags,
                                     FileListColumn::modified, FileListColumn::created,
                                     FileListColumn::lastUsed, FileListColumn::dateAdded}));
    EXPECT_EQ(coordinator->columnWidths(PanelID::right),
              (ColumnWidths{{FileListColumn::kind, 90.5}}));
    EXPECT_TRUE(coordinator->columnWidths(PanelID::left).isEmpty());

    QSignalSpy written(defaults.get(), &UserDefaults::changed);
    QSignalSpy orderChanged(coordinator.get(), &NavigationCoordinator::columnOrderChanged);
    // Setting the values already in force must neither write to the defaults nor signal. The
    // stored list still has its faulty form, and that alone is no reason to write it back.
    coordinator->setColumnOrder(coordinator->columnOrder(PanelID::right), PanelID::right);
    coordinator->setColumnWidths({{FileListColumn::kind, 90.5}}, PanelID::right);
    EXPECT_EQ(written.count(), 0);
    EXPECT_EQ(orderChanged.count(), 0);

    QList<FileListColumn> reordered = FileListColumns::allCases();
    std::reverse(reordered.begin(), reordered.end());
    coordinator->setColumnOrder(reordered, PanelID::bottomLeft);
    coordinator->setColumnWidths({{FileListColumn::size, 120}}, PanelID::bottomLeft);
    // The count covers the order change alone; the width change does not raise this signal.
    EXPECT_EQ(orderChanged.count(), 1);
    // A new coordinator on the same defaults has to read back what the first one wrote. The left
    // panel was never set and keeps the standard order.
    const auto reloaded = make();
    EXPECT_EQ(reloaded->columnOrder(PanelID::bottomLeft), reordered);
    EXPECT_EQ(reloaded->columnWidths(PanelID::bottomLeft),
              (ColumnWidths{{FileListColumn::size, 120}}));
    EXPECT_EQ(reloaded->columnOrder(PanelID::left), FileListColumns::allCases());
}

TEST_F(NavigationCoordinatorTest, StashedRemoteTabsReturnToTheirPositions)
{
    const auto coordinator = make();
    const QUuid workspace = QUuid::createUuid();
    const TabList locals = fillPanel(*coordinator, PanelID::left, 2, 0);
    const RemoteTab first = remoteTab(*coordinator);
    const RemoteTab second = remoteTab(*coordinator);
    // The stash should remember positions 1 and 3, and that the remote tab at 1 was active.
    coordinator->replaceTabs({locals[0], first.tab, locals[1], second.tab}, first.tab->id(),
                             PanelID::left);

    coordinator->stashRemoteTabs(workspace);
    EXPECT_EQ(coordinator->tabs(PanelID::left).size(), 4); // the panels are left alone

    // Another workspace's restore replaces the tabs; coming back puts the remotes in place.
    const TabList restored = fillPanel(*coordinator, PanelID::left, 2, 1);
    // Tabs go back in ascending position. Inserting at 1 gives restored 0, first, restored 1, and
    // position 3 is then the end of the list. `first` is active again because it was so when
    // stashed.
    coordinator->reattachRemoteTabs(workspace);
    EXPECT_EQ(coordinator->tabs(PanelID::left),
              (TabList{restored[0], first.tab, restored[1], second.tab}));
    EXPECT_EQ(coordinator->activeTab(PanelID::left), first.tab);

    // The stash is gone: a second reattach changes nothing.
    coordinator->setPanelTabs(PanelID::left, {restored[0]});
    coordinator->reattachRemoteTabs(workspace);
    EXPECT_EQ(coordinator->tabs(PanelID::left), TabList{restored[0]});
    runPendingTasks();
    // The remote tabs moved in and out of the panels without being closed, so their connections
    // must still be open.
    EXPECT_EQ(first.calls->disconnect + second.calls->disconnect, 0);
}

TEST_F(NavigationCoordinatorTest, ReattachReplacesFreshTabsAndClearsLocalsOfRemoteOnlyPanels)
{
    const auto coordinator = make();
    const QUuid workspace = QUuid::createUuid();
    // One connection id shared by two tabs lets the reattach see that both belong to the same
    // server.
    const QUuid server = QUuid::createUuid();
    const RemoteTab onlyRemote = remoteTab(*coordinator);
    coordinator->replaceTabs({onlyRemote.tab}, std::nullopt, PanelID::right);
    const RemoteTab connected = remoteTab(*coordinator, server);
    const TabList leftLocals = fillPanel(*coordinator, PanelID::left, 1, 0);
    // The remote tab is stashed at position 1 with the local tab active, so the reattach should
    // not take the focus.
    coordinator->replaceTabs({leftLocals[0], connected.tab}, leftLocals[0]->id(), PanelID::left);
    coordinator->stashRemoteTabs(workspace);

    // The restore made a fresh tab for the same server in the left panel, at another place,
    // and left a home tab in the right panel.
    const RemoteTab fresh = remoteTab(*coordinator, server);
    const TabList newLocals = fillPanel(*coordinator, PanelID::left, 2, 0);
    coordinator->replaceTabs({fresh.tab, newLocals[0], newLocals[1]}, newLocals[1]->id(),
                             PanelID::left);
    const TabList rightHome = fillPanel(*coordinator, PanelID::right, 1, 0);

    // `connected` replaces `fresh` where that stands, at position 0 and not at its stashed
    // position 1, so the server appears once. The right panel held nothing but a remote tab when
    // stashed, so its home tab is removed rather than kept beside it.
    coordinator->reattachRemoteTabs(workspace);
    EXPECT_EQ(coordinator->tabs(PanelID::left),
              (TabList{connected.tab, newLocals[0], newLocals[1]}));
    EXPECT_EQ(coordinator->activeTab(PanelID::left), newLocals[1]);
    EXPECT_EQ(coordinator->tabs(PanelID::right), TabList{onlyRemote.tab});
    EXPECT_EQ(coordinator->activeTab(PanelID::right), onlyRemote.tab);
    runPendingTasks();
    // The replaced tab is dropped without a disconnect.
    EXPECT_EQ(fresh.calls->disconnect, 0);
}

TEST_F(NavigationCoordinatorTest, ReattachKeepsTabsAlreadyThereAndAppendsBeyondTheEnd)
{
    const auto coordinator = make();
    const QUuid workspace = QUuid::createUuid();
    const TabList locals = fillPanel(*coordinator, PanelID::left, 7, 0);
    const RemoteTab stillThere = remoteTab(*coordinator);
    const RemoteTab far = remoteTab(*coordinator);
    TabList tabs = locals;
    // Stashed positions are 2 for stillThere, which is also active, and 8 for far.
    tabs.insert(2, stillThere.tab);
    tabs.append(far.tab); // index 8
    coordinator->replaceTabs(tabs, stillThere.tab->id(), PanelID::left);
    coordinator->stashRemoteTabs(workspace);

    const TabList restored = fillPanel(*coordinator, PanelID::left, 2, 1);
    coordinator->setPanelTabs(PanelID::left, {stillThere.tab, restored[0], restored[1]});
    // stillThere is already in the panel, so it is neither moved to position 2 nor added twice,
    // and the current active tab keeps the focus. Position 8 lies beyond the three tabs present,
    // so far is appended as the fourth.
    coordinator->reattachRemoteTabs(workspace);
    EXPECT_EQ(coordinator->tabs(PanelID::left),
              (TabList{stillThere.tab, restored[0], restored[1], far.tab}));
    EXPECT_EQ(coordinator->activeTab(PanelID::left), restored[1]);
}

TEST_F(NavigationCoordinatorTest, StashingAgainDisconnectsOnlyTabsLeftBehind)
{
    const auto coordinator = make();
    const QUuid workspace = QUuid::createUuid();
    const RemoteTab kept = remoteTab(*coordinator);
    const RemoteTab dropped = remoteTab(*coordinator);
    coordinator->replaceTabs({kept.tab, dropped.tab}, std::nullopt, PanelID::left);
    coordinator->stashRemoteTabs(workspace);

    // `dropped` leaves every panel; stashing with only local tabs forgets the stash.
    const TabList locals = fillPanel(*coordinator, PanelID::left, 1, 0);
    coordinator->setPanelTabs(PanelID::right, {kept.tab});
    // The new stash replaces the old one for this workspace. `kept` is found in the right panel
    // and stashed again. `dropped` is in no panel, so after this nothing could bring it back, and
    // it is disconnected.
    coordinator->stashRemoteTabs(workspace);
    runPendingTasks();
    EXPECT_EQ(dropped.calls->disconnect, 1);
    EXPECT_EQ(kept.calls->disconnect, 0);

    // Takes `kept` out of its last panel, so that the next stash finds no remote tab anywhere.
    coordinator->setPanelTabs(PanelID::right, {locals[0]});
    coordinator->stashRemoteTabs(workspace);
    runPendingTasks();
    EXPECT_EQ(kept.calls->disconnect, 1);          // it was in the second stash and is now nowhere
    coordinator->discardStashedRemotes(workspace); // no stash left: nothing happens
    coordinator->reattachRemoteTabs(workspace);
    runPendingTasks();
    EXPECT_EQ(kept.calls->disconnect, 1);
    EXPECT_EQ(coordinator->tabs(PanelID::left), locals);
}

TEST_F(NavigationCoordinatorTest, DiscardAndQuitDisconnectStashedAndLiveTabs)
{
    auto coordinator = make();
    const QUuid deleted = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const RemoteTab a = remoteTab(*coordinator);
    coordinator->replaceTabs({a.tab}, std::nullopt, PanelID::left);
    coordinator->stashRemoteTabs(deleted);
    const RemoteTab b = remoteTab(*coordinator);
    // `a` leaves the panels here and lives on in its stash, while `b` is both stashed and shown in
    // the left panel from the next line on.
    coordinator->replaceTabs({b.tab}, std::nullopt, PanelID::left);
    coordinator->stashRemoteTabs(other);
    const RemoteTab live = remoteTab(*coordinator);
    coordinator->replaceTabs({live.tab}, std::nullopt, PanelID::bottomMiddle);

    // Discarding concerns one workspace: `a` is disconnected, and `b` under the other id is not.
    coordinator->discardStashedRemotes(deleted);
    runPendingTasks();
    EXPECT_EQ(a.calls->disconnect, 1);
    EXPECT_EQ(b.calls->disconnect, 0);

    // These two calls look at the stashes and the panels separately, with no check for a tab found
    // in both. A browser therefore has to put up with being disconnected twice.
    coordinator->disconnectAllStashedRemotes();
    coordinator->disconnectAllLiveRemotes();
    // The disconnects are still queued at this point. They must keep what they need alive by
    // themselves, or quitting would leave connections open.
    coordinator.reset(); // the disconnects do not depend on the window
    runPendingTasks();
    EXPECT_EQ(b.calls->disconnect, 2); // stashed under `other` and still live in the left panel
    EXPECT_EQ(live.calls->disconnect, 1);
}

} // namespace
