#include "ControlledFileSystemRepository.h"
#include "FileListTestItems.h"

#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include <string_view>
#include <thread>

namespace {

using namespace FileListTestItems;

class FileListViewModelLoadingTest : public ::testing::Test {
protected:
    FileListViewModel& makeModel(const QUrl& url)
    {
        m_model = std::make_unique<FileListViewModel>(url, m_repository);
        m_model->setOnDirectoryVanished([this](const QUrl& folder) { m_vanishedTo << folder; });
        return *m_model;
    }

    std::shared_ptr<ControlledFileSystemRepository> m_repository =
        std::make_shared<ControlledFileSystemRepository>();
    std::unique_ptr<FileListViewModel> m_model;
    QList<QUrl> m_vanishedTo;
};

TEST_F(FileListViewModelLoadingTest, StartsWithTheStatedDefaultsAndLoadsNothing)
{
    FileListViewModel& model = makeModel(QUrl::fromLocalFile("/f"));
    EXPECT_EQ(model.currentURL(), QUrl::fromLocalFile("/f"));
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.showHiddenFiles());
    EXPECT_EQ(model.visibleColumns(), FileListColumns::defaultVisible());
    EXPECT_EQ(model.sortDescriptor(), (FileListSortDescriptor{FileListColumn::name, true}));
    EXPECT_EQ(model.reloadGeneration(), 0);
    EXPECT_TRUE(m_repository->listings.isEmpty());
}

TEST_F(FileListViewModelLoadingTest, OnlyTheLatestLoadPublishesWhateverOrderResultsArriveIn)
{
    for (const bool firstArrivesFirst : {true, false}) {
        FileListViewModel& model = makeModel(QUrl::fromLocalFile("/f"));
        m_repository->listings.clear();
        const QFuture<void> first = model.reload();
        const QFuture<void> second = model.reload();
        EXPECT_EQ(model.reloadGeneration(), 2);
        EXPECT_TRUE(model.isLoading());
        const auto& listings = m_repository->listings;
        ASSERT_EQ(listings.size(), 2);

        if (firstArrivesFirst) {
            listings[0].succeed({item("stale")});
            ASSERT_TRUE(settle(first));
            EXPECT_TRUE(model.items().isEmpty());
            EXPECT_TRUE(model.isLoading()) << "the current load clears the flag";
            listings[1].succeed({item("fresh")});
            ASSERT_TRUE(settle(second));
        } else {
            listings[1].succeed({item("fresh")});
            ASSERT_TRUE(settle(second));
            listings[0].succeed({item("stale")});
            ASSERT_TRUE(settle(first));
        }
        EXPECT_EQ(namesOf(model.items()), QStringList{"fresh"});
        EXPECT_FALSE(model.isLoading());
    }
}

TEST_F(FileListViewModelLoadingTest, AFolderLeftDuringItsLoadIsNeverShown)
{
    FileListViewModel& model = makeModel(QUrl::fromLocalFile("/old"));
    const QFuture<void> oldLoad = model.reload();
    model.setCurrentURL(QUrl::fromLocalFile("/new"));
    m_repository->listings[0].succeed({item("old-item")});
    ASSERT_TRUE(settle(oldLoad));
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_TRUE(model.isLoading());

    const QFuture<void> newLoad = model.reload();
    EXPECT_EQ(m_repository->listings[1].folder, QUrl::fromLocalFile("/new"));
    m_repository->listings[1].succeed({item("new-item")});
    ASSERT_TRUE(settle(newLoad));
    EXPECT_EQ(namesOf(model.items()), QStringList{"new-item"});
    EXPECT_FALSE(model.isLoading());
}

TEST_F(FileListViewModelLoadingTest, PublishesTheListingSortedWithTheDescriptorOfTheMomentItArrives)
{
    FileListViewModel& model = makeModel(QUrl::fromLocalFile("/f"));
    const QFuture<void> load = model.reload();
    model.applySortDescriptor({FileListColumn::name, false});
    m_repository->listings[0].succeed({item("a"), folder("m"), item("z"), folder("b")});
    ASSERT_TRUE(settle(load));
    EXPECT_EQ(namesOf(model.items()), (QStringList{"m", "b", "z", "a"}));
}

// The listing is sorted on the thread that read it, before the main thread takes its turn: what
// happens on the main thread in between decides what is published.
TEST_F(FileListViewModelLoadingTest, AListingSortedOnItsWorkerMeetsWhatChangedMeanwhile)
{
    struct Case {
        const char* meanwhile;
        QStringList published;
    };
    for (const Case& c : {Case{"nothing", {"c", "z", "a", "b"}}, Case{"sort", {"z", "c", "b", "a"}},
                          Case{"reload", {"newer"}}}) {
        FileListViewModel& model = makeModel(QUrl::fromLocalFile("/f"));
        m_repository->listings.clear();
        const QFuture<void> load = model.reload();
        QSignalSpy published(&model, &FileListViewModel::itemsChanged);
        std::thread([&] {
            m_repository->listings[0].succeed({item("b"), folder("z"), item("a"), folder("c")});
        }).join();
        EXPECT_TRUE(published.isEmpty()) << c.meanwhile;
        QFuture<void> newer;
        if (c.meanwhile == std::string_view("sort"))
            model.applySortDescriptor({FileListColumn::name, false});
        if (c.meanwhile == std::string_view("reload"))
            newer = model.reload();
        ASSERT_TRUE(settle(load)) << c.meanwhile;
        if (c.meanwhile == std::string_view("reload")) {
            EXPECT_TRUE(published.isEmpty()) << "the superseded listing is dropped";
            EXPECT_TRUE(model.isLoading());
            m_repository->listings[1].succeed({item("newer")});
            ASSERT_TRUE(settle(newer));
        }
        EXPECT_EQ(namesOf(model.items()), c.published) << c.meanwhile;
        EXPECT_EQ(published.count(), 1) << c.meanwhile;
        EXPECT_FALSE(model.isLoading()) << c.meanwhile;
    }
}

TEST_F(FileListViewModelLoadingTest, AModelDroppedDuringItsLoadIsLeftAlone)
{
    makeModel(QUrl::fromLocalFile("/f"));
    const QFuture<void> load = m_model->reload();
    m_model.reset();
    m_repository->listings[0].succeed({item("late")});
    EXPECT_TRUE(settle(load));
}

TEST_F(FileListViewModelLoadingTest, AnUnreadableFolderShowsEmptyWithoutAnAlert)
{
    const auto dir = TestSupport::makeScratchDir();
    FileListViewModel& model = makeModel(QUrl::fromLocalFile(dir->path()));
    model.setItems({item("a"), item("b")});
    model.setSelectedItemIDs({idOf("a")});

    const QFuture<void> load = model.reload();
    m_repository->listings[0].fail(
        FileSystemError(FileSystemError::Case::permissionDenied, dir->path(), EACCES));
    ASSERT_TRUE(settle(load));

    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_TRUE(model.selectedItemIDs().isEmpty());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_TRUE(m_vanishedTo.isEmpty());
    EXPECT_FALSE(model.isLoading());
}

TEST_F(FileListViewModelLoadingTest, AVanishedFolderFallsBackToTheNearestExistingEnclosingFolder)
{
    const auto dir = TestSupport::makeScratchDir();
    QDir().mkpath(dir->path() + "/kept");
    FileListViewModel& model = makeModel(QUrl::fromLocalFile(dir->path() + "/kept/gone/deeper"));
    model.setItems({item("shown")});

    const QFuture<void> load = model.reload();
    m_repository->listings[0].fail(FileSystemError(FileSystemError::Case::notFound, "", ENOENT));
    ASSERT_TRUE(settle(load));

    EXPECT_EQ(m_vanishedTo, QList<QUrl>{QUrl::fromLocalFile(dir->path() + "/kept")});
    EXPECT_EQ(namesOf(model.items()), QStringList{"shown"});
}

TEST_F(FileListViewModelLoadingTest, WithNoEnclosingFolderLeftTheFallBackIsTheHomeNeverTheRoot)
{
    AppFolders::setRealHomeOverride(QStringLiteral("/home/someone"));
    FileListViewModel& model = makeModel(QUrl::fromLocalFile("/no-such-volume-7f3a/a/b"));
    const QFuture<void> load = model.reload();
    m_repository->listings[0].fail(FileSystemError(FileSystemError::Case::notFound, "", ENOENT));
    ASSERT_TRUE(settle(load));
    AppFolders::setRealHomeOverride(QString());

    EXPECT_EQ(m_vanishedTo, QList<QUrl>{QUrl::fromLocalFile("/home/someone")});
}

TEST_F(FileListViewModelLoadingTest, TheErrorOfASupersededLoadIsDropped)
{
    FileListViewModel& model = makeModel(QUrl::fromLocalFile("/no-such-folder-7f3a"));
    const QFuture<void> first = model.reload();
    const QFuture<void> second = model.reload();
    m_repository->listings[0].fail(FileSystemError(FileSystemError::Case::notFound, "", ENOENT));
    ASSERT_TRUE(settle(first));
    EXPECT_TRUE(m_vanishedTo.isEmpty());
    EXPECT_TRUE(model.isLoading());
    m_repository->listings[1].succeed({});
    ASSERT_TRUE(settle(second));
}

TEST_F(FileListViewModelLoadingTest, ALoadKeepsOnlyTheSelectedItemsStillListed)
{
    FileListViewModel& model = makeModel(QUrl::fromLocalFile("/f"));
    model.setItems({item("a"), item("b"), item("c")});
    model.setSelectedItemIDs({idOf("a"), idOf("b"), idOf("c")});

    const QFuture<void> load = model.reload();
    m_repository->listings[0].succeed({item("b"), item("d")});
    ASSERT_TRUE(settle(load));

    EXPECT_EQ(model.selectedItemIDs(), QSet<QUrl>{idOf("b")});
    EXPECT_EQ(model.selectionAnchorID(), idOf("b"));
    EXPECT_EQ(model.selectionActiveID(), idOf("b"));
}

TEST_F(FileListViewModelLoadingTest, WhileSearchingALoadLeavesTheSelectedResultsAlone)
{
    FileListViewModel& model = makeModel(QUrl::fromLocalFile("/f"));
    const QList<FileItem> results{item("found-1"), item("found-2")};
    model.search().service().setResults(results);
    QSignalSpy displayChanged(&model, &FileListViewModel::displayItemsChanged);
    model.search().setIsActive(true);
    EXPECT_EQ(displayChanged.count(), 1);
    model.selectAll();

    const QFuture<void> load = model.reload();
    m_repository->listings[0].succeed({item("listed")});
    ASSERT_TRUE(settle(load));

    EXPECT_EQ(namesOf(model.items()), QStringList{"listed"});
    EXPECT_EQ(model.displayItems(), results);
    EXPECT_EQ(model.selectedItemIDs(), (QSet<QUrl>{idOf("found-1"), idOf("found-2")}));
    EXPECT_EQ(displayChanged.count(), 1);
}

TEST_F(FileListViewModelLoadingTest, EqualAssignmentsNotifyNothingButRequestsAlwaysNotify)
{
    FileListViewModel& model = makeModel(QUrl::fromLocalFile("/f"));
    model.setItems({item("a", false, 1)});
    QSignalSpy itemsChanged(&model, &FileListViewModel::itemsChanged);
    QSignalSpy selectionChanged(&model, &FileListViewModel::selectedItemIDsChanged);
    QSignalSpy urlChanged(&model, &FileListViewModel::currentURLChanged);
    QSignalSpy moveChanged(&model, &FileListViewModel::pendingMoveConfirmationChanged);

    // A content type is not part of an item's equality: stored silently.
    FileItem retyped = item("a", false, 1);
    retyped.contentType = QStringLiteral("text/plain");
    model.setItems({retyped});
    EXPECT_EQ(itemsChanged.count(), 0);
    EXPECT_EQ(model.items().constFirst().contentType, QStringLiteral("text/plain"));
    model.setItems({item("a", false, 2)});
    EXPECT_EQ(itemsChanged.count(), 1);

    model.setSelectedItemIDs({idOf("a")});
    model.setSelectedItemIDs({idOf("a")});
    EXPECT_EQ(selectionChanged.count(), 1);
    model.setCurrentURL(QUrl::fromLocalFile("/f"));
    EXPECT_EQ(urlChanged.count(), 0);

    const FileListViewModel::MoveConfirmation confirmation{QUuid::createUuid(), {idOf("a")}, {}};
    model.setPendingMoveConfirmation(confirmation);
    model.setPendingMoveConfirmation(confirmation);
    EXPECT_EQ(moveChanged.count(), 2);
}

TEST_F(FileListViewModelLoadingTest, DismissingTheAlertReopensARefusedRename)
{
    FileListViewModel& model = makeModel(QUrl::fromLocalFile("/f"));
    model.setRenameRestartDelay(std::chrono::milliseconds(1));
    model.setItems({item("a"), item("b")});
    model.setErrorMessage(QStringLiteral("taken"));
    model.setPendingRenameRestart(FileListViewModel::RenameRestart{idOf("b"), "a"});

    model.confirmErrorMessage();
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(model.pendingRenameRestart().has_value(), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.renamingItemID().has_value(); }, 2000));

    EXPECT_EQ(model.renamingItemID(), idOf("b"));
    EXPECT_EQ(model.renameDraft(), "a");
    EXPECT_EQ(model.selectedItemIDs(), QSet<QUrl>{idOf("b")});
    ASSERT_TRUE(model.revealItemRequest().has_value());
    EXPECT_EQ(*model.revealItemRequest(), (FileListViewModel::RevealItemRequest{idOf("b"), 1}));
}

TEST_F(FileListViewModelLoadingTest, ToggleHiddenShowsHiddenItemsOfARealFolder)
{
    const auto dir = TestSupport::makeScratchDir();
    TestSupport::writeFile(dir->path() + "/.secret");
    TestSupport::writeFile(dir->path() + "/visible");
    FileListViewModel model(QUrl::fromLocalFile(dir->path()),
                            std::make_shared<FileSystemRepository>());

    ASSERT_TRUE(settle(model.reload()));
    EXPECT_EQ(namesOf(model.items()), QStringList{"visible"});
    ASSERT_TRUE(settle(model.toggleHidden()));
    EXPECT_TRUE(model.showHiddenFiles());
    EXPECT_EQ(namesOf(model.items()), (QStringList{".secret", "visible"}));
}

} // namespace
