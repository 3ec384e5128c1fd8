#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Models/SmartFolder.h"
#include "Features/Sidebar/ViewModels/SidebarFavoritesModel.h"
#include "Features/Sidebar/ViewModels/SidebarReorderDropInfo.h"
#include "Features/Sidebar/ViewModels/SidebarSectionOrder.h"
#include "Features/Sidebar/Views/CollapsibleSectionHeader.h"
#include "Features/Sidebar/Views/FolderTreeView.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Infrastructure/FileSystem/VolumeError.h"
#include "Infrastructure/FileSystem/VolumeMonitor.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPromise>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class SidebarViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        store = ObjectStore::open(dir->filePath(QStringLiteral("store.sqlite")));
        defaults = std::make_unique<UserDefaults>(dir->filePath(QStringLiteral("defaults.json")));
        recents = std::make_unique<RecentFoldersStore>(*defaults);
        workspaces = WorkspaceStore::bootstrap(dir->filePath(QStringLiteral("workspaces.json")));
        NavigationCoordinator::Services coordinatorServices;
        coordinatorServices.defaults = defaults.get();
        coordinatorServices.recentFolders = recents.get();
        coordinatorServices.folderModels.makeFolderModel = [](const QUrl&) { return new QObject; };
        coordinator = std::make_unique<NavigationCoordinator>(coordinatorServices,
                                                              QUrl::fromLocalFile(dir->path()));
        for (const QString& name :
             {NotificationName::tessaplumeSearchByTag, NotificationName::tessaplumeLoadSmartFolder,
              NotificationName::tessaplumeOpenRemoteConnection,
              NotificationName::tessaplumeWorkspaceSwitchTo,
              NotificationName::tessaplumeBookmarksDidChange})
            center.addObserver(name, &observer,
                               [this](const Notification& n) { posted.append(n); });
    }

    std::unique_ptr<SidebarView>
    makeView(const std::function<void(SidebarViewServices&)>& adjust = {})
    {
        SidebarViewServices services;
        services.coordinator = coordinator.get();
        services.recentFolders = recents.get();
        services.workspaceStore = workspaces.get();
        services.modelContext = &store->mainContext();
        services.defaults = defaults.get();
        services.center = &center;
        services.locationSources.volumes = [] { return QList<QUrl>{QUrl::fromLocalFile("/")}; };
        services.locationSources.cloudProviders = [] { return QList<QUrl>{}; };
        services.locationSources.capacity = [](const QUrl&) { return std::nullopt; };
        services.locationSources.isEjectable = [](const QUrl&) { return false; };
        services.removeSecret = [this](const QString& account) { removedSecrets << account; };
        services.makeVolumeMonitor = [this] {
            return std::make_unique<VolumeMonitor>(dir->filePath(QStringLiteral("no-mountinfo")));
        };
        if (adjust)
            adjust(services);
        auto view = std::make_unique<SidebarView>(services);
        view->resize(240, 800);
        view->show();
        view->rebuildNow();
        return view;
    }

    // The shown sections, top to bottom, by raw name.
    static QStringList sections(const SidebarView& view)
    {
        QList<std::pair<int, QString>> found;
        for (QWidget* box : view.findChildren<QWidget*>()) {
            const QString name = box->objectName();
            if (name.startsWith(QLatin1String("section.")))
                found.append({box->mapTo(&view, QPoint()).y(), name.mid(8)});
        }
        std::sort(found.begin(), found.end());
        QStringList names;
        for (const auto& [y, name] : found)
            names.append(name);
        return names;
    }

    template <class T> static T* named(const SidebarView& view, const QString& name)
    {
        return view.findChild<T*>(name);
    }

    static void click(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, widget->height() / 2));
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RecentFoldersStore> recents;
    std::unique_ptr<WorkspaceStore> workspaces;
    std::unique_ptr<NavigationCoordinator> coordinator;
    NotificationCenter center;
    QObject observer;
    QList<Notification> posted;
    QStringList removedSecrets;
};

TEST_F(SidebarViewTest, ShowsSectionsThatHaveContentInStoredOrder)
{
    auto view = makeView();
    EXPECT_EQ(sections(*view), (QStringList{"workspaces", "favorites", "locations", "tags"}));
    // The favourites section seeds the eight standard folders.
    EXPECT_EQ(store->mainContext().fetch<SidebarFavorite>().size(), 8);

    store->mainContext().insert(std::make_unique<SmartFolder>());
    store->mainContext().save();
    defaults->set(QStringLiteral("showLocationsSection"), false);
    defaults->set(SidebarSectionOrder::key, QStringLiteral("smartFolders,tags"));
    QTest::qWait(0);
    view->rebuildNow();
    EXPECT_EQ(sections(*view), (QStringList{"smartFolders", "tags", "workspaces", "favorites"}));
    EXPECT_EQ(view->firstVisibleSection(), SidebarSection::smartFolders);
}

TEST_F(SidebarViewTest, SectionDropReordersAndHeaderClickCollapses)
{
    auto view = makeView();
    center.post(NotificationName::tessaplumeSidebarReorderDrop,
                QVariant::fromValue(SidebarReorderDropInfo{
                    SidebarSections::reorderUUID(SidebarSection::tags),
                    SidebarReorderTarget::forSection(SidebarSection::favorites)}));
    EXPECT_EQ(defaults->string(SidebarSectionOrder::key),
              QStringLiteral("workspaces,tags,favorites,remoteConnections,locations,recentFolders,"
                             "smartFolders"));
    // Not a drop record: ignored.
    center.post(NotificationName::tessaplumeSidebarReorderDrop, QStringLiteral("tags"));

    view->rebuildNow();
    ASSERT_TRUE(named<SidebarRow>(*view, "tag:Blue"));
    click(named<SidebarRow>(*view, "header.tags"));
    EXPECT_TRUE(defaults->boolean(QStringLiteral("sidebarTagsCollapsed")));
    view->rebuildNow();
    EXPECT_FALSE(named<SidebarRow>(*view, "tag:Blue"));
}

TEST_F(SidebarViewTest, RowsPostTheirCommandsForTheActivePanel)
{
    auto* connection = store->mainContext().insert(std::make_unique<RemoteConnection>());
    connection->setId(QUuid::createUuid());
    connection->setName(QStringLiteral("Server"));
    connection->setServer(QStringLiteral("example.org"));
    connection->setPasswordAccount(QStringLiteral("account-1"));
    store->mainContext().save();
    coordinator->setActivePanel(PanelID::bottomLeft);
    auto view = makeView();
    posted.clear(); // the seeding of the standard favourites

    click(named<SidebarRow>(*view, "tag:Blue"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].name, NotificationName::tessaplumeSearchByTag);
    EXPECT_EQ(PanelNotificationObject::unbox(posted[0].object), PanelID::bottomLeft);
    EXPECT_EQ(posted[0].userInfo.value(NotificationUserInfoKey::tagName), QStringLiteral("Blue"));

    const QString rowName = "connection:" + connection->id().toString(QUuid::WithoutBraces);
    click(named<SidebarRow>(*view, rowName));
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1].name, NotificationName::tessaplumeOpenRemoteConnection);
    EXPECT_EQ(posted[1].object.value<QUuid>(), connection->id());

    const QString workspaceName =
        "workspace:" + workspaces->workspaces().constFirst().id.toString(QUuid::WithoutBraces);
    click(named<SidebarRow>(*view, workspaceName));
    ASSERT_EQ(posted.size(), 3);
    EXPECT_EQ(posted[2].object.value<QUuid>(), workspaces->workspaces().constFirst().id);
}

TEST_F(SidebarViewTest, FavouriteRowOpensItsFolderAndInsertDropAddsFavourites)
{
    auto view = makeView();
    QDir().mkpath(dir->filePath(QStringLiteral("Projects")));
    const QUrl projects = QUrl::fromLocalFile(dir->filePath(QStringLiteral("Projects")));
    view->favorites().addFavorites({projects});
    view->rebuildNow();
    SidebarFavorite* added = store->mainContext().fetch<SidebarFavorite>().constLast();
    SidebarRow* row =
        named<SidebarRow>(*view, "favorite:" + added->id().toString(QUuid::WithoutBraces));
    click(row);
    EXPECT_EQ(coordinator->activeURL(), projects);
    view->rebuildNow();
    // The active folder is this favourite's: its row is the highlighted one.
    row = named<SidebarRow>(*view, "favorite:" + added->id().toString(QUuid::WithoutBraces));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isHighlighted());
    EXPECT_FALSE(named<SidebarRow>(*view, "location:volume:/")->isHighlighted());
}

TEST_F(SidebarViewTest, ModeButtonSwitchesToTheFolderTree)
{
    auto view = makeView();
    auto* button = named<QToolButton>(*view, "sidebarModeButton");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isChecked());
    button->click();
    EXPECT_EQ(defaults->string(QStringLiteral("sidebarMode")), QStringLiteral("tree"));
    EXPECT_TRUE(view->folderTree());
    EXPECT_TRUE(button->isChecked());
    button->click();
    EXPECT_EQ(defaults->string(QStringLiteral("sidebarMode")), QStringLiteral("favorites"));
    EXPECT_FALSE(view->folderTree());
}

TEST_F(SidebarViewTest, WorkspaceDropMovesWithinTheStore)
{
    const QUuid second =
        workspaces->addWorkspace(QStringLiteral("Two"), WorkspaceStore::makeDefault());
    const QUuid third =
        workspaces->addWorkspace(QStringLiteral("Three"), WorkspaceStore::makeDefault());
    auto view = makeView();
    const QUuid first = workspaces->workspaces().constFirst().id;
    view->moveWorkspace(third, first);
    QList<QUuid> order;
    for (const WorkspaceSnapshot& workspace : workspaces->workspaces())
        order.append(workspace.id);
    EXPECT_EQ(order, (QList<QUuid>{third, first, second}));
    view->moveWorkspace(third, third);
    view->moveWorkspace(QUuid::createUuid(), first);
    EXPECT_EQ(workspaces->workspaces().constFirst().id, third);
}

TEST_F(SidebarViewTest, RecentFoldersShowOnlyExistingFolders)
{
    const QString kept = dir->filePath(QStringLiteral("kept"));
    const QString gone = dir->filePath(QStringLiteral("gone"));
    QDir().mkpath(kept);
    QDir().mkpath(gone);
    recents->record(QUrl::fromLocalFile(gone));
    recents->record(QUrl::fromLocalFile(kept));
    QDir(gone).removeRecursively();
    auto view = makeView();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view->rebuildNow();
        return named<SidebarRow>(*view, "recent:" + kept) != nullptr;
    }));
    EXPECT_FALSE(named<SidebarRow>(*view, "recent:" + gone));
    EXPECT_TRUE(sections(*view).contains(QStringLiteral("recentFolders")));

    recents->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view->rebuildNow();
        return !sections(*view).contains(QStringLiteral("recentFolders"));
    }));
}

// A slow existence check answers after the list changed: its answer is about folders the list no
// longer starts with, and must not replace what the check of the current list found.
TEST_F(SidebarViewTest, ALateAnswerAboutAnOlderListNeverHidesTheFoldersVisitedSince)
{
    const QString visited = dir->filePath(QStringLiteral("visited"));
    QDir().mkpath(visited);
    std::vector<std::shared_ptr<QPromise<PathProbe::Answers>>> checks;
    const auto answer = [&checks](std::size_t index, const QSet<QString>& found) {
        PathProbe::Answers answers;
        for (const QString& path : found)
            answers.insert(path, PathProbe::Kind::folder);
        checks.at(index)->addResult(answers);
        checks.at(index)->finish();
    };
    // Unanswered checks end with the test, even when an assertion stops it early.
    const auto releaseChecks = qScopeGuard([&checks] {
        for (const auto& check : checks) {
            if (!check->future().isFinished())
                check->finish();
        }
    });
    auto view = makeView([&checks](SidebarViewServices& services) {
        services.findReachableFolders = [&checks](const QStringList&) {
            checks.push_back(std::make_shared<QPromise<PathProbe::Answers>>());
            checks.back()->start();
            return checks.back()->future();
        };
    });
    ASSERT_EQ(checks.size(), 1u) << "the check of the list as the sidebar found it";

    recents->record(QUrl::fromLocalFile(visited));
    ASSERT_EQ(checks.size(), 2u);
    answer(1, {visited});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view->rebuildNow();
        return named<SidebarRow>(*view, "recent:" + visited) != nullptr;
    }));

    answer(0, {});
    QTest::qWait(50);
    view->rebuildNow();
    EXPECT_TRUE(named<SidebarRow>(*view, "recent:" + visited));
    EXPECT_TRUE(sections(*view).contains(QStringLiteral("recentFolders")));
}

// A folder on a volume that is away stays in the list, hidden; it shows again once the volume is
// back, without another visit.
TEST_F(SidebarViewTest, AnUnreachableRecentFolderIsKeptAndShowsAgainWhenVolumesChange)
{
    const QString folder = dir->filePath(QStringLiteral("on-drive"));
    const QString away = dir->filePath(QStringLiteral("drive-away"));
    const QString table = dir->filePath(QStringLiteral("mountinfo"));
    const QByteArray root = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    TestSupport::writeFile(table, root);
    QDir().mkpath(folder);
    recents->record(QUrl::fromLocalFile(folder));
    ASSERT_TRUE(QDir().rename(folder, away));

    VolumeMonitor* monitor = nullptr;
    auto view = makeView([&](SidebarViewServices& services) {
        services.makeVolumeMonitor = [&monitor, table] {
            auto made = std::make_unique<VolumeMonitor>(table);
            monitor = made.get();
            return made;
        };
    });
    ASSERT_TRUE(monitor && monitor->isWatching());
    QTest::qWait(50);
    view->rebuildNow();
    EXPECT_FALSE(named<SidebarRow>(*view, "recent:" + folder));
    ASSERT_EQ(recents->entries().size(), 1);
    EXPECT_EQ(recents->entries().constFirst().path, folder);

    ASSERT_TRUE(QDir().rename(away, folder));
    TestSupport::writeFile(table, root + "50 22 8:17 / /media/a/Drive rw - vfat /dev/sdb1 rw\n");
    monitor->checkMountTable();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        view->rebuildNow();
        return named<SidebarRow>(*view, "recent:" + folder) != nullptr;
    }));
}

TEST_F(SidebarViewTest, DeletingAConnectionRemovesItsSecretAndAnnouncesIt)
{
    auto* connection = store->mainContext().insert(std::make_unique<RemoteConnection>());
    connection->setId(QUuid::createUuid());
    connection->setName(QStringLiteral("Server"));
    connection->setPasswordAccount(QStringLiteral("account-1"));
    store->mainContext().save();
    auto view = makeView();
    posted.clear();
    SidebarRow* row =
        named<SidebarRow>(*view, "connection:" + connection->id().toString(QUuid::WithoutBraces));
    ASSERT_TRUE(row);

    // The context menu's last entry deletes the connection.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        menu->actions().constLast()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), row->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(row, &event);

    EXPECT_EQ(removedSecrets, QStringList{QStringLiteral("account-1")});
    EXPECT_TRUE(store->mainContext().fetch<RemoteConnection>().isEmpty());
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].name, NotificationName::tessaplumeBookmarksDidChange);
    view->rebuildNow();
    EXPECT_FALSE(sections(*view).contains(QStringLiteral("remoteConnections")));
}

TEST_F(SidebarViewTest, FailedEjectIsShownWithTheServiceText)
{
    const QUrl disk = QUrl::fromLocalFile(QStringLiteral("/media/Disk"));
    QStringList shown;
    auto view = makeView([&](SidebarViewServices& services) {
        services.locationSources.volumes = [disk] { return QList<QUrl>{disk}; };
        services.locationSources.isEjectable = [](const QUrl&) { return true; };
        services.eject = [](const QUrl&) {
            return QtFuture::makeExceptionalFuture(
                std::make_exception_ptr(VolumeError(VolumeError::Case::refused, "busy")));
        };
        services.showEjectError = [&](const QString&, const QString& message) { shown << message; };
    });
    QToolButton* eject = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view->rebuildNow();
        eject = named<QToolButton>(*view, "eject");
        return eject != nullptr;
    }));
    eject->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.constFirst(), VolumeError(VolumeError::Case::refused, "busy").description());
}

} // namespace
