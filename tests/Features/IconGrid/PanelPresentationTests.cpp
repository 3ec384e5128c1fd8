/*
 * Runs the panel's list, icon and column views as real widgets over a scratch folder and checks
 * that they agree with the tab, the folder model and the navigation coordinator. The fixture
 * builds the services and makes the right panel active, so a test can see an action in a left view
 * move the focus. Folder listings and file moves finish later than the call that starts them, so
 * tests pump the event loop until the expected state appears. Mouse and drop events are sent to a
 * view's viewport at positions taken from its laid out rows or cells, which must be filled first.
 */
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/TransferCenter.h"
#include "Features/ColumnBrowser/ViewModels/ColumnPaneController.h"
#include "Features/ColumnBrowser/ViewModels/ColumnStrip.h"
#include "Features/ColumnBrowser/Views/ColumnFileView.h"
#include "Features/ColumnBrowser/Views/ColumnPane.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/IconGrid/Views/IconFileView.h"
#include "Features/IconGrid/Views/IconSizeSlider.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Thumbnails/IconThumbnailProvider.h"
#include "Infrastructure/Thumbnails/ThumbnailDecodeGate.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the condition before each pass, so a state already reached returns at once. On timeout it
// returns false and leaves the failure to the caller's EXPECT or ASSERT.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Queued signals and finished futures are delivered only while events are processed. A
        // plain sleep here would keep the condition from changing.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Gives each test its own home folder, settings file and coordinator. Views are locals of the test
// body, so they are gone before TearDown takes the coordinator away.
class PanelPresentationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        root = scratch->path();
        // The home folder lists two entries, the folder sub and note.txt. Tests wait for exactly
        // that count, so a new entry directly in home would change their waits and row positions.
        QDir(root).mkpath("home/sub/deeper");
        TestSupport::writeFile(root + "/home/note.txt");
        TestSupport::writeFile(root + "/home/sub/inside.txt");
        // This is static state that outlives the fixture, so TearDown has to reset it. It is set
        // before the coordinator is built on the same home folder.
        AppFolders::setRealHomeOverride(root + "/home");
        defaults = std::make_unique<UserDefaults>(root + "/defaults.json");
        recents = std::make_unique<RecentFoldersStore>(*defaults);
        NavigationCoordinator::Services services;
        services.defaults = defaults.get();
        services.recentFolders = recents.get();
        // The factory returns a plain QObject, and model() casts it back to the type created here.
        services.folderModels.makeFolderModel = [](const QUrl& folder) -> QObject* {
            return new FileListViewModel(folder, std::make_shared<FileSystemRepository>());
        };
        coordinator = std::make_unique<NavigationCoordinator>(services, home());
        // Starting on the right makes a later activePanel() of left proof that the view under test
        // activated its panel.
        coordinator->setActivePanel(PanelID::right);
        transfers = std::make_unique<TransferCenter>();
        AppRuntime::setTransferCenter(transfers.get());
    }

    void TearDown() override
    {
        // AppRuntime holds a raw pointer, so it is cleared before the unique_ptr member frees the
        // transfer center.
        AppRuntime::setTransferCenter(nullptr);
        coordinator.reset();
        AppFolders::setRealHomeOverride({});
    }

    QUrl home() const { return QUrl::fromLocalFile(root + "/home"); }
    QUrl sub() const { return QUrl::fromLocalFile(root + "/home/sub"); }
    // The cast result is dereferenced unchecked, which relies on the tab's model coming from the
    // factory in SetUp.
    FileListViewModel& model(PanelID panel = PanelID::left) const
    {
        return *qobject_cast<FileListViewModel*>(coordinator->activeTab(panel)->viewModel());
    }

    // Members are destroyed in reverse order, so the declaration order matters: the recents refer
    // to the defaults, and the coordinator was given raw pointers to both. The scratch folder
    // comes first so that it goes last.
    std::unique_ptr<QTemporaryDir> scratch;
    QString root;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RecentFoldersStore> recents;
    std::unique_ptr<NavigationCoordinator> coordinator;
    std::unique_ptr<TransferCenter> transfers;
};

// Drops a file of the scratch folder, as another panel's drag would, at `point` of `target`.
void dropFile(QWidget* target, QPoint point, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Qt hands a drop only to the widget that accepted the drag's entry.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // sendEvent returns only after the target has handled the event, so the events may point to
    // the mime data on this stack.
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TEST_F(PanelPresentationTest, TheTabsViewModeChoosesThePresentationLive)
{
    TabStatePtr tab = coordinator->activeTab(PanelID::left);
    ActiveTabView view(PanelID::left, tab, {*coordinator, *defaults});
    view.resize(600, 400);
    view.show();
    EXPECT_NE(view.listView(), nullptr);

    tab->setViewMode(FileListViewMode::icon);
    ASSERT_NE(view.iconView(), nullptr);
    ASSERT_NE(view.iconSizeSlider(), nullptr);
    // The earlier presentation is gone after the switch, so pointers taken from the view before a
    // mode change must not be kept.
    EXPECT_EQ(view.listView(), nullptr);
    EXPECT_EQ(view.iconSizeSlider()->slider()->minimum(), 32);
    EXPECT_EQ(view.iconSizeSlider()->slider()->maximum(), 192);
    view.iconSizeSlider()->slider()->setValue(100);
    EXPECT_EQ(tab->iconSize(), 100);

    tab->setViewMode(FileListViewMode::column);
    ASSERT_NE(view.columnView(), nullptr);
    EXPECT_EQ(view.iconSizeSlider(), nullptr);
    EXPECT_TRUE(model().isColumnSelectionActive());

    // Search results are never shown as columns.
    model().search().setIsActive(true);
    EXPECT_NE(view.listView(), nullptr);
    EXPECT_EQ(view.effectiveViewMode(), FileListViewMode::list);
    EXPECT_FALSE(model().isColumnSelectionActive());
    // The search only overrides the effective mode. The tab still says column, so ending the
    // search brings the columns back without setting the mode again.
    model().search().setIsActive(false);
    EXPECT_NE(view.columnView(), nullptr);

    // Gallery is shown as a list in this view.
    tab->setViewMode(FileListViewMode::gallery);
    EXPECT_NE(view.listView(), nullptr);
}

TEST_F(PanelPresentationTest, ABottomPathBarKeepsItsPlaceAcrossRelayouts)
{
    // Set before the view is built, so that its first layout already has the bar at the bottom.
    defaults->set(QStringLiteral("pathBarPosition"), QStringLiteral("bottom"));
    ActiveTabView view(PanelID::left, coordinator->activeTab(PanelID::left),
                       {*coordinator, *defaults});
    view.resize(600, 400);
    view.show();
    const int items = view.layout()->count();
    // Each round switches the search on and off. Comparing the item count with the one taken
    // before the loop would show a bar or spacer that is added again on each relayout.
    for (int round = 0; round < 3; ++round) {
        model().search().setIsActive(true);
        model().search().setIsActive(false);
    }
    EXPECT_EQ(view.layout()->count(), items);
    EXPECT_EQ(view.layout()->contentsMargins().bottom(), 2);
}

TEST_F(PanelPresentationTest, ColumnsFollowSelectionsAndReportThemToThePanel)
{
    TabStatePtr tab = coordinator->activeTab(PanelID::left);
    tab->setViewMode(FileListViewMode::column);
    ActiveTabView view(PanelID::left, tab, {*coordinator, *defaults});
    view.resize(700, 400);
    view.show();
    ColumnFileView* columns = view.columnView();
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(columns->strip().columns().size(), 1);
    ColumnPane* first = columns->pane(0);
    ASSERT_NE(first, nullptr);
    // The listing loads asynchronously, and row 0 has no usable position to click before it
    // arrives.
    ASSERT_TRUE(waitUntil([&] { return first->controller().model().displayItems().size() == 2; }));

    // A click on the folder row opens the next column and makes the panel active.
    QTest::mouseClick(first->viewport(), Qt::LeftButton, {}, first->rowViewportRect(0).center());
    ASSERT_EQ(columns->strip().columns().size(), 2);
    EXPECT_EQ(columns->strip().columns().at(1).directory, sub());
    EXPECT_EQ(model().columnSelectedItem()->url(), sub());
    EXPECT_EQ(coordinator->activePanel(), PanelID::left);

    // A double click opens the folder in the panel: the strip starts again from it.
    QTest::mouseDClick(first->viewport(), Qt::LeftButton, {}, first->rowViewportRect(0).center());
    // Navigation and the restart of the strip are awaited separately, because the model's URL and
    // the columns need not change in the same pass.
    EXPECT_TRUE(waitUntil([&] { return model().currentURL() == sub(); }));
    EXPECT_TRUE(waitUntil([&] { return columns->strip().columns().size() == 1; }));
    EXPECT_EQ(columns->strip().columns().first().directory, sub());
    // The folder sub was the selected item and is now the folder shown, so the old selection must
    // not survive.
    EXPECT_FALSE(model().columnSelectedItem());
}

TEST_F(PanelPresentationTest, TheIconGridOpensFoldersAndOffersTheSelectionsMenu)
{
    IconThumbnailProvider thumbnails(std::make_shared<ThumbnailDecodeGate>(2));
    FileListViewModel& folderModel = model();
    // The grid is built directly on the folder model here, so the test loads the model itself
    // first.
    folderModel.reload();
    ASSERT_TRUE(waitUntil([&] { return folderModel.displayItems().size() == 2; }));
    IconFileView view(folderModel, PanelID::left, *coordinator, *defaults, 64, nullptr,
                      &thumbnails);
    view.resize(500, 400);
    view.show();
    // The grid keeps its own copy of the inputs, so a filled model is not enough. The cell
    // positions used below need the grid's items.
    ASSERT_TRUE(waitUntil([&] { return view.grid()->inputs().items.size() == 2; }));

    std::unique_ptr<QMenu> empty(view.makeContextMenu());
    // Index 1 is note.txt, since folders sort first.
    folderModel.setSelectedItemIDs({folderModel.displayItems().at(1).url()});
    std::unique_ptr<QMenu> selection(view.makeContextMenu());
    // Only the number of actions is compared, which keeps the check independent of the wording of
    // the menus.
    EXPECT_NE(empty->actions().size(), selection->actions().size());

    // Index 0 is the folder (folders first).
    QTest::mouseDClick(view.grid()->viewport(), Qt::LeftButton, {},
                       view.grid()->itemViewportRect(0).center());
    EXPECT_EQ(coordinator->activePanel(), PanelID::left);
    // The item is read off the main thread before the folder opens.
    EXPECT_TRUE(waitUntil(
        [&] { return coordinator->activeTab(PanelID::left)->history().current == sub(); }));
}

TEST_F(PanelPresentationTest, DropsOnFolderRowsAndCellsGoIntoThatFolderAndElseIntoTheShownOne)
{
    // The files lie beside home, not in it, so they do not show up in the listings before they are
    // dropped.
    for (const char* name : {"one.txt", "two.txt", "three.txt", "four.txt"})
        TestSupport::writeFile(root + "/" + name);

    ColumnFileView columns(home(), PanelID::left, *coordinator, *defaults, {}, {});
    columns.resize(500, 300);
    columns.show();
    ColumnPane* pane = columns.pane(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(waitUntil([&] { return pane->controller().model().displayItems().size() == 2; }));
    // Row 0 is the folder sub, so the file goes there. The second drop, at height 250 of 300, is
    // meant to land below both rows and goes into home, the folder of the column itself.
    dropFile(pane->viewport(), pane->rowViewportRect(0).center(), root + "/one.txt");
    EXPECT_EQ(coordinator->activePanel(), PanelID::left); // before the move has run
    dropFile(pane->viewport(), QPoint(50, 250), root + "/two.txt");
    // Both moves must finish before the icon part starts, because it counts the entries of home.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(root + "/home/sub/one.txt"); }));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(root + "/home/two.txt"); }));

    // The first half left the left panel active. Resetting it lets the icon drop prove the
    // activation anew.
    coordinator->setActivePanel(PanelID::right);
    IconThumbnailProvider thumbnails(std::make_shared<ThumbnailDecodeGate>(2));
    FileListViewModel& folderModel = model();
    folderModel.reload();
    // Three entries now: sub, note.txt and the dropped two.txt. one.txt went into sub and does not
    // count.
    ASSERT_TRUE(waitUntil([&] { return folderModel.displayItems().size() == 3; }));
    IconFileView icons(folderModel, PanelID::left, *coordinator, *defaults, 64, nullptr,
                       &thumbnails);
    icons.resize(500, 400);
    icons.show();
    ASSERT_TRUE(waitUntil([&] { return icons.grid()->inputs().items.size() == 3; }));
    IconCollectionView* grid = icons.grid();
    dropFile(grid->viewport(), grid->itemViewportRect(0).center(), root + "/three.txt");
    EXPECT_EQ(coordinator->activePanel(), PanelID::left);
    // Index 1 is a file, which takes no drops itself, so the drop falls through to the folder
    // being shown.
    dropFile(grid->viewport(), grid->itemViewportRect(1).center(), root + "/four.txt");
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(root + "/home/sub/three.txt"); }));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(root + "/home/four.txt"); }));
}

} // namespace
