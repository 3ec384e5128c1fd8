#include "Features/ColumnBrowser/ViewModels/ColumnPaneController.h"
#include "Features/ColumnBrowser/ViewModels/ColumnStrip.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

FileItem fileItem(const QUrl& url, bool isDirectory = false)
{
    FileItem item;
    item.setUrl(url);
    item.name = url.fileName();
    item.isDirectory = isDirectory;
    return item;
}

TEST(ColumnStripTest, ASelectionReplacesTheColumnsToItsRight)
{
    ColumnStrip strip;
    QList<std::optional<FileItem>> reported;
    strip.onSelectionChange = [&](const std::optional<FileItem>& item) { reported << item; };
    strip.rebuild(QUrl::fromLocalFile("/a"));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_FALSE(reported.last());
    EXPECT_EQ(strip.activeColumnIndex(), std::nullopt);

    strip.handleSelection(0, fileItem(QUrl::fromLocalFile("/a/b"), true));
    strip.handleSelection(1, fileItem(QUrl::fromLocalFile("/a/b/c"), true));
    strip.handleSelection(2, fileItem(QUrl::fromLocalFile("/a/b/c/d"), true));
    ASSERT_EQ(strip.columns().size(), 4);
    const QUuid secondID = strip.columns().at(1).id;

    // A file selected in the second column: the columns after it go, no new column.
    const FileItem file = fileItem(QUrl::fromLocalFile("/a/b/f.txt"));
    strip.handleSelection(1, file);
    ASSERT_EQ(strip.columns().size(), 2);
    EXPECT_EQ(strip.columns().at(1).selectedURL, file.url());
    EXPECT_EQ(strip.focusedColumnID(), secondID);
    EXPECT_EQ(strip.activeColumnIndex(), 1);
    EXPECT_EQ(reported.last(), file);

    // The same folder again: a fresh column replaces the old one.
    const FileItem folder = fileItem(QUrl::fromLocalFile("/a/b/c"), true);
    strip.handleSelection(1, folder);
    const QUuid firstNew = strip.columns().at(2).id;
    strip.handleSelection(1, folder);
    ASSERT_EQ(strip.columns().size(), 3);
    EXPECT_NE(strip.columns().at(2).id, firstNew);
    EXPECT_EQ(strip.columns().at(2).directory, folder.url());
    EXPECT_EQ(strip.focusedColumnID(), secondID); // focus stays where the selection was made

    strip.focusColumn(-1);
    strip.focusColumn(3);
    EXPECT_EQ(strip.focusedColumnID(), secondID);
}

TEST(ColumnStripTest, TheRootTakesFocusOnlyForAnActivePanelWithFocusElsewhere)
{
    ColumnStrip strip;
    strip.rebuild(QUrl::fromLocalFile("/a"));
    strip.focusRootIfActive(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.focusedColumnID(), std::nullopt);

    strip.setFocusedColumnID(QUuid::createUuid()); // another panel's column
    strip.focusRootIfActive(true);
    EXPECT_NE(strip.focusedColumnID(), strip.columns().first().id); // deferred
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.focusedColumnID(), strip.columns().first().id);

    strip.handleSelection(0, fileItem(QUrl::fromLocalFile("/a/b"), true));
    strip.focusColumn(1);
    strip.focusRootIfActive(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.focusedColumnID(), strip.columns().at(1).id);
}

TEST(ColumnStripTest, TheShownFolderFollowsTheFocusedColumnAndTheFolderItOpens)
{
    const auto url = [](const char* path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); };
    ColumnStrip strip;
    EXPECT_TRUE(strip.shownFolder().isEmpty());
    strip.rebuild(url("/a"));
    EXPECT_EQ(strip.shownFolder(), url("/a"));

    // Columns /a, /a/b, /a/b/c: the folder selected in the focused column is where the user is.
    strip.handleSelection(0, fileItem(url("/a/b"), true));
    EXPECT_EQ(strip.shownFolder(), url("/a/b"));
    strip.handleSelection(1, fileItem(url("/a/b/c"), true));
    EXPECT_EQ(strip.shownFolder(), url("/a/b/c"));
    strip.focusColumn(0);
    EXPECT_EQ(strip.shownFolder(), url("/a/b"));
    strip.focusColumn(2);
    EXPECT_EQ(strip.shownFolder(), url("/a/b/c"));

    // A file selected: its column's folder. Focus gone from the strip: the latest selection's.
    strip.handleSelection(1, fileItem(url("/a/b/f.txt")));
    EXPECT_EQ(strip.shownFolder(), url("/a/b"));
    strip.setFocusedColumnID(std::nullopt);
    EXPECT_EQ(strip.shownFolder(), url("/a/b"));
    strip.rebuild(url("/z"));
    EXPECT_EQ(strip.shownFolder(), url("/z"));
}

class ColumnPaneControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt"})
            TestSupport::writeFile(dir->path() + "/" + name);
        QDir(dir->path()).mkpath("h-folder/inner");
        TestSupport::writeFile(dir->path() + "/h-folder/one.txt");
        strip.rebuild(QUrl::fromLocalFile(dir->path()));
        root = makePane(0);
    }

    std::unique_ptr<ColumnPaneController> makePane(int index)
    {
        auto pane = std::make_unique<ColumnPaneController>(
            strip, strip.columns().at(index).id, PanelID::left,
            std::make_shared<FileSystemRepository>());
        pane->model().setMonitoringStartDelay(std::chrono::hours(1));
        pane->load();
        EXPECT_TRUE(waitUntil([&] { return !pane->model().displayItems().isEmpty(); }));
        return pane;
    }

    const FileItem& row(int index) const { return root->model().displayItems().at(index); }
    QSet<QUrl> rows(std::initializer_list<int> indexes) const
    {
        QSet<QUrl> urls;
        for (int i : indexes)
            urls.insert(row(i).url());
        return urls;
    }

    std::unique_ptr<QTemporaryDir> dir;
    ColumnStrip strip;
    std::unique_ptr<ColumnPaneController> root;
};

TEST_F(ColumnPaneControllerTest, ClicksSelectToggleAndRangeFromTheAnchor)
{
    ColumnPaneController& pane = *root;
    // Display order: the folder first, then a.txt ... g.txt.
    ASSERT_EQ(row(0).name, "h-folder");

    // Shift with no anchor and nothing selected acts as a plain click.
    pane.handleRowClick(row(7), Qt::ShiftModifier);
    EXPECT_EQ(pane.model().selectedItemIDs(), rows({7}));
    EXPECT_EQ(pane.selectionAnchor(), row(7).url());
    EXPECT_EQ(strip.columns().first().selectedURL, row(7).url());

    pane.handleRowClick(row(3), Qt::ShiftModifier);
    EXPECT_EQ(pane.model().selectedItemIDs(), rows({3, 4, 5, 6, 7}));
    EXPECT_EQ(pane.selectionAnchor(), row(7).url());

    // Ctrl (with or without Shift) toggles and moves the anchor, reporting nothing.
    pane.handleRowClick(row(5), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pane.model().selectedItemIDs(), rows({3, 4, 6, 7}));
    EXPECT_EQ(pane.selectionAnchor(), row(5).url());
    EXPECT_EQ(strip.columns().first().selectedURL, row(5).url());

    // A plain click on the folder selects it alone and opens the next column.
    pane.handleRowClick(row(0), Qt::NoModifier);
    EXPECT_EQ(pane.model().selectedItemIDs(), rows({0}));
    ASSERT_EQ(strip.columns().size(), 2);
    EXPECT_EQ(strip.columns().at(1).directory, row(0).url());
}

TEST_F(ColumnPaneControllerTest, ARangeToAnUnlistedAnchorSelectsTheTargetAlone)
{
    root->selectRange(QUrl::fromLocalFile("/gone"), row(2).url());
    EXPECT_EQ(root->model().selectedItemIDs(), rows({2}));
    EXPECT_EQ(root->selectionAnchor(), row(2).url());
}

TEST_F(ColumnPaneControllerTest, ArrowKeysMoveSelectAndWalkBetweenColumns)
{
    ColumnPaneController& pane = *root;
    EXPECT_TRUE(pane.handleArrowKey(Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(pane.model().selectedItemIDs(), rows({7}));
    EXPECT_EQ(pane.scrollTargetID(), row(7).url());
    EXPECT_FALSE(pane.handleArrowKey(Qt::Key_Return, Qt::NoModifier));

    // Right on a file is consumed and does nothing.
    const auto focus = strip.focusedColumnID();
    EXPECT_TRUE(pane.handleArrowKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(strip.focusedColumnID(), focus);

    // Selecting the folder opens the next column; Right moves there, which selects its first
    // item by itself.
    pane.select(row(0));
    auto second = makePane(1);
    EXPECT_TRUE(pane.handleArrowKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(strip.focusedColumnID(), strip.columns().at(1).id);
    EXPECT_EQ(second->model().selectedItemIDs().size(), 1);

    // Left from the second column empties it; in the first column the selection stays.
    EXPECT_TRUE(second->handleArrowKey(Qt::Key_Left, Qt::NoModifier));
    EXPECT_TRUE(second->model().selectedItemIDs().isEmpty());
    EXPECT_EQ(strip.focusedColumnID(), strip.columns().at(0).id);
    EXPECT_TRUE(pane.handleArrowKey(Qt::Key_Left, Qt::NoModifier));
    EXPECT_EQ(pane.model().selectedItemIDs(), rows({0}));

    // With a rename open the keys go to the field.
    pane.model().setRenamingItemID(row(0).url());
    EXPECT_FALSE(pane.handleArrowKey(Qt::Key_Down, Qt::NoModifier));
}

TEST_F(ColumnPaneControllerTest, TheRubberBandSelectsTheRowsItCrossesStrictly)
{
    // Rows of 27 points from y = 2.
    EXPECT_EQ(ColumnPaneController::rowsInBand(20, 60, 27, 2, 8), (QList<int>{0, 1, 2}));
    EXPECT_EQ(ColumnPaneController::rowsInBand(29, 40, 27, 2, 8), (QList<int>{1}));
    EXPECT_TRUE(ColumnPaneController::rowsInBand(300, 400, 27, 2, 8).isEmpty());

    root->updateMarquee({5, 60}, {100, 20}, 13);
    EXPECT_EQ(root->model().selectedItemIDs(), rows({0, 1, 2}));
    EXPECT_EQ(root->selectionAnchor(), row(0).url());
    EXPECT_EQ(strip.columns().first().selectedURL, row(0).url());
    EXPECT_EQ(strip.columns().size(), 1); // a band reports nothing to the strip
    ASSERT_TRUE(root->marqueeBand());
    EXPECT_EQ(*root->marqueeBand(), QRectF(5, 20, 95, 40));

    root->updateMarquee({5, 400}, {100, 500}, 13);
    EXPECT_TRUE(root->model().selectedItemIDs().isEmpty());
    EXPECT_EQ(root->selectionAnchor(), std::nullopt);
    EXPECT_EQ(strip.columns().first().selectedURL, std::nullopt);
    root->endMarquee();
    EXPECT_FALSE(root->marqueeBand());
}

} // namespace
