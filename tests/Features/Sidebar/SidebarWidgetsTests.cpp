/*
 * Drives the sidebar's parts through their public interface: the section header, the chrome
 * colours and picture, the prompt for home access and the folder tree. Settings live in a JSON
 * file in a scratch folder and platform calls are replaced by lambdas, so results depend on what a
 * test wrote itself. For the tree, a fixture builds the settings, the recent folders and a
 * coordinator in that order, since the later ones use the earlier, and makeView then shows a tree
 * on top of them. The tests check both directions: the active folder marks a row, and a click on a
 * row changes the active folder.
 */
#include "Common/Utilities/HomeAccessManager.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Features/Sidebar/ViewModels/FolderTreeModel.h"
#include "Features/Sidebar/ViewModels/FolderTreeNode.h"
#include "Features/Sidebar/ViewModels/SidebarChromeStyle.h"
#include "Features/Sidebar/Views/CollapsibleSectionHeader.h"
#include "Features/Sidebar/Views/FolderTreeView.h"
#include "Features/Sidebar/Views/HomeAccessGrantView.h"
#include "Infrastructure/FileSystem/VolumeMonitor.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

TEST(CollapsibleSectionHeaderTest, ChevronShowsWhileHoveredOrCollapsedAndClickToggles)
{
    // The second argument starts the header collapsed, hence the right-pointing chevron below.
    CollapsibleSectionHeader header(QStringLiteral("Tags"), true);
    header.resize(200, 20);
    // A collapsed section says so without the pointer over it.
    EXPECT_EQ(header.chevronSymbol(), QStringLiteral("chevron.right"));
    EXPECT_TRUE(header.isChevronVisible());
    // Hovering stays on through the click, so the expanded header is first checked without it at
    // the very end.
    header.setHovering(true);
    EXPECT_TRUE(header.isChevronVisible());

    QList<bool> toggles;
    QObject::connect(&header, &CollapsibleSectionHeader::collapsedToggled,
                     [&](bool collapsed) { toggles.append(collapsed); });
    // The empty middle of the header counts as the header.
    QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(100, 10));
    // One click gives one signal, and it carries the new state: false, as the section was
    // collapsed and is now open.
    EXPECT_EQ(toggles, QList<bool>{false});
    EXPECT_EQ(header.chevronSymbol(), QStringLiteral("chevron.down"));
    // An expanded one shows its chevron only while hovered.
    header.setHovering(false);
    EXPECT_FALSE(header.isChevronVisible());
}

TEST(SidebarChromeStyleTest, ColoursAndPictureFollowTheSettings)
{
    auto dir = TestSupport::makeScratchDir();
    UserDefaults defaults(dir->filePath(QStringLiteral("defaults.json")));
    // With nothing stored, the result must equal a default-constructed style.
    EXPECT_EQ(SidebarChromeStyle::fromDefaults(defaults), SidebarChromeStyle{});

    defaults.set(QStringLiteral("sidebarBackgroundColor"), QStringLiteral("#336699"));
    defaults.set(QStringLiteral("sidebarBackgroundOpacity"), 0.5);
    // Five hex digits are no form that QColor reads, so this setting must leave the foreground
    // empty rather than set some fallback colour.
    defaults.set(QStringLiteral("sidebarForegroundColor"), QStringLiteral("#12345"));
    defaults.set(QStringLiteral("sidebarUseToolbarImage"), true);
    defaults.set(QStringLiteral("toolbarBackgroundImageFilename"), QStringLiteral("bar.png"));
    defaults.set(QStringLiteral("sidebarImageFit"), QStringLiteral("toolbarRatio"));
    auto style = SidebarChromeStyle::fromDefaults(defaults);
    ASSERT_TRUE(style.background);
    // name() gives the colour without its alpha, so the opacity of 0.5 doesn't alter the text
    // compared here.
    EXPECT_EQ(style.background->name(), QStringLiteral("#336699"));
    // QColor keeps alpha as an integer, so 0.5 comes back slightly off and needs a tolerance.
    EXPECT_NEAR(style.background->alphaF(), 0.5, 0.01);
    EXPECT_FALSE(style.foreground);
    EXPECT_EQ(style.imageSource, SidebarChromeStyle::ImageSource::toolbar);
    EXPECT_TRUE(style.windowExtend);

    // The sidebar's own picture wins, borrowed or not.
    defaults.set(QStringLiteral("sidebarBackgroundImageFilename"), QStringLiteral("own.png"));
    // A style is a snapshot of the settings and has to be read again after a change.
    style = SidebarChromeStyle::fromDefaults(defaults);
    EXPECT_EQ(style.imageSource, SidebarChromeStyle::ImageSource::sidebar);
    EXPECT_EQ(style.imageFilename, QStringLiteral("own.png"));
}

TEST(HomeAccessGrantViewTest, ButtonAndShortcutAskForTheFolder)
{
    auto dir = TestSupport::makeScratchDir();
    UserDefaults defaults(dir->filePath(QStringLiteral("defaults.json")));
    int asked = 0;
    HomeAccessManager::Platform platform;
    platform.startAccess = [](const QUrl&) { return true; };
    // Counts the requests and answers with the same folder the manager is given as home, so the
    // grant can succeed.
    platform.chooseFolder = [&](const QUrl&) -> std::optional<QUrl> {
        ++asked;
        return QUrl::fromLocalFile(dir->path());
    };
    HomeAccessManager manager(defaults, QUrl::fromLocalFile(dir->path()), platform);
    // With an empty store there is no earlier grant to restore, so this must end in needsGrant,
    // the state in which the view has something to ask for.
    manager.bootstrapAccess();
    ASSERT_EQ(manager.state(), HomeAccessState::needsGrant);

    HomeAccessGrantView view(manager);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto labels = view.findChildren<QLabel*>();
    // A label that shows text has a null pixmap, so a non-null one among them proves that the
    // symbol was found and drawn.
    EXPECT_TRUE(std::ranges::any_of(labels, [](QLabel* label) {
        return !label->pixmap().isNull();
    })) << "the prompt shows its symbol";
    QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(manager.state(), HomeAccessState::granted);
    // The button asks again although access is already granted: the count goes from 1 to 2.
    view.grantButton()->click();
    EXPECT_EQ(asked, 2);
}

// Gives a tree one volume, "disk", holding Work/Reports and Music, with Reports as the active
// folder at the start.
class FolderTreeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        QDir().mkpath(dir->filePath(QStringLiteral("disk/Work/Reports")));
        QDir().mkpath(dir->filePath(QStringLiteral("disk/Music")));
        defaults = std::make_unique<UserDefaults>(dir->filePath(QStringLiteral("defaults.json")));
        recents = std::make_unique<RecentFoldersStore>(*defaults);
        NavigationCoordinator::Services services;
        services.defaults = defaults.get();
        services.recentFolders = recents.get();
        // A plain QObject is enough as folder model, because these tests look at the tree and the
        // active URL and not at a folder's contents.
        services.folderModels.makeFolderModel = [](const QUrl&) { return new QObject; };
        coordinator = std::make_unique<NavigationCoordinator>(
            services, QUrl::fromLocalFile(dir->filePath(QStringLiteral("disk/Work/Reports"))));
    }

    std::unique_ptr<FolderTreeView> makeView(std::function<QList<QUrl>()> providers = [] {
        return QList<QUrl>{};
    })
    {
        // The lambdas below capture the fixture, so a view must be gone before the fixture is.
        // Tests keep it in a local variable for that reason.
        FolderTreeViewServices services;
        services.coordinator = coordinator.get();
        services.defaults = defaults.get();
        // Offers the scratch folder as the sole volume, which keeps the machine's real disks out
        // of the tree.
        services.volumes = [this] {
            return QList<QUrl>{QUrl::fromLocalFile(dir->filePath(QStringLiteral("disk")))};
        };
        services.cloudProviders = std::move(providers);
        services.makeVolumeMonitor = [this] {
            // No file of this name is created, so the monitor has no mount list to read.
            return std::make_unique<VolumeMonitor>(dir->filePath(QStringLiteral("no-mountinfo")));
        };
        // Three short delays stand for three scroll attempts, which the first test counts.
        services.scrollDelaysMs = {1, 1, 1};
        auto view = std::make_unique<FolderTreeView>(services);
        view->resize(240, 400);
        view->show();
        return view;
    }

    // Members are destroyed in reverse order, so the coordinator goes before the stores it points
    // to, and the folder with the settings file goes last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RecentFoldersStore> recents;
    std::unique_ptr<NavigationCoordinator> coordinator;
};

TEST_F(FolderTreeViewTest, FollowsTheActiveFolderAndClicksNavigate)
{
    auto view = makeView();
    const QUrl reports = QUrl::fromLocalFile(dir->filePath(QStringLiteral("disk/Work/Reports")));
    // The row lies two levels below the volume and may be filled in after the view is shown, so
    // wait for it instead of looking once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->itemFor(reports) != nullptr; }));
    QTreeWidgetItem* target = view->itemFor(reports);
    // Qt::UserRole holds the flag that marks the active folder's row.
    EXPECT_TRUE(target->data(0, Qt::UserRole).toBool());
    EXPECT_TRUE(view->itemFor(QUrl::fromLocalFile(dir->filePath(QStringLiteral("disk/Work"))))
                    ->isExpanded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->scrollAttempts() == 3; }));

    const QUrl music = QUrl::fromLocalFile(dir->filePath(QStringLiteral("disk/Music")));
    QTreeWidgetItem* musicItem = view->itemFor(music);
    ASSERT_TRUE(musicItem);
    const QRect rect = view->tree()->visualItemRect(musicItem);
    // visualItemRect is in viewport coordinates, and the viewport is what receives the mouse, so
    // the click goes there and not to the tree widget itself.
    QTest::mouseClick(view->tree()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(coordinator->activeURL(), music);
    // The old row is still in the tree but must lose its mark once Music is active.
    EXPECT_FALSE(view->itemFor(reports)->data(0, Qt::UserRole).toBool());
}

TEST_F(FolderTreeViewTest, ProviderRootsAreReadOnAWorker)
{
    // Placed beside "disk", not in it, so a row for this folder can come from the provider list
    // alone.
    const QUrl cloud = QUrl::fromLocalFile(dir->filePath(QStringLiteral("Nextcloud")));
    QDir().mkpath(cloud.toLocalFile());
    // Held by the reader too, which a volume change may start again as the test ends.
    auto readOnMainThread = std::make_shared<std::atomic<bool>>(false);
    // The init-capture runs here, on the test's thread, and so records the thread that the reader
    // must avoid.
    auto view = makeView([cloud, readOnMainThread, mainThread = QThread::currentThread()] {
        if (QThread::currentThread() == mainThread)
            *readOnMainThread = true;
        return QList<QUrl>{cloud};
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->itemFor(cloud) != nullptr; }, 30000));
    // The row proves that the reader ran. A flag still false then means that it did not run on the
    // main thread.
    EXPECT_FALSE(*readOnMainThread);
}

TEST_F(FolderTreeViewTest, FontSizeAndRowPaddingFollowTheSettingsWhileShown)
{
    auto view = makeView();
    defaults->set(Setting::sidebarTreeFontSize.key, 18.0);
    defaults->set(Setting::sidebarTreeRowPadding.key, 9.0);
    // No wait here: the shown tree must have taken both settings by the time set returns.
    EXPECT_EQ(view->tree()->font().pointSizeF(), 18.0);
    EXPECT_TRUE(view->tree()->styleSheet().contains(QStringLiteral("padding-top: 9px")));
}

} // namespace
