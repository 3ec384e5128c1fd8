#include "Features/FileList/ViewModels/FileCommandTestSupport.h"

#include "Features/QuickLook/ViewModels/QuickLookController.h"
#include "Features/QuickLook/ViewModels/RecordingQuickLookPanel.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace FileCommandTestSupport;

namespace {

const FileTag kRed{QStringLiteral("Red")};

class FileListTagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        folder = scratch->path();
        for (int i = 0; i < 10; ++i)
            TestSupport::writeFile(path(QStringLiteral("f%1").arg(i)));
        model = std::make_unique<FileListViewModel>(urlOf(folder),
                                                    std::make_shared<FileSystemRepository>());
        await(model->reload());
        QuickLookController::shared().setPanel(&panel);
    }

    void TearDown() override { QuickLookController::shared().setPanel(nullptr); }

    QString path(const QString& name) const { return folder + u'/' + name; }
    QUrl url(int i) const { return urlOf(path(QStringLiteral("f%1").arg(i))); }
    QStringList tagsOf(const QUrl& url) const { return service.tagNames(url); }

    QList<QUrl> displayedURLs() const
    {
        QList<QUrl> urls;
        for (const FileItem& item : model->displayItems())
            urls.append(item.url());
        return urls;
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QString folder;
    std::unique_ptr<FileListViewModel> model;
    TagService service;
    RecordingQuickLookPanel panel;
};

TEST_F(FileListTagsTest, aTagIsAddedToAllUnlessAllCarryItThenRemovedFromAll)
{
    if (!TestSupport::supportsUserXattrs(folder))
        GTEST_SKIP() << "no user extended attributes here";
    service.addTag(kRed, {url(0)});

    const qint64 reloadsBefore = model->reloadGeneration();
    await(model->toggleTag(kRed, {url(0), url(1)}));
    EXPECT_EQ(tagsOf(url(0)), QStringList{QStringLiteral("Red")});
    EXPECT_EQ(tagsOf(url(1)), QStringList{QStringLiteral("Red")});
    EXPECT_EQ(model->reloadGeneration(), reloadsBefore + 1);
    EXPECT_EQ(model->item(url(1))->tagNames(), QStringList{QStringLiteral("Red")});

    await(model->toggleTag(kRed, {url(0), url(1)}));
    EXPECT_TRUE(tagsOf(url(0)).isEmpty());
    EXPECT_TRUE(tagsOf(url(1)).isEmpty());
    EXPECT_FALSE(model->errorMessage());
}

TEST_F(FileListTagsTest, anEmptyListStillReloads)
{
    const qint64 reloadsBefore = model->reloadGeneration();
    await(model->toggleTag(kRed, {}));
    EXPECT_EQ(model->reloadGeneration(), reloadsBefore + 1);
    EXPECT_FALSE(model->errorMessage());
}

TEST_F(FileListTagsTest, aFailedItemIsReportedTheOthersChangeAndTheFolderReloads)
{
    if (!TestSupport::supportsUserXattrs(folder))
        GTEST_SKIP() << "no user extended attributes here";
    const QUrl missing = urlOf(path(QStringLiteral("gone.txt")));
    const qint64 reloadsBefore = model->reloadGeneration();

    await(model->toggleTag(kRed, {url(0), missing, url(2)}));

    EXPECT_EQ(model->errorMessage(), QStringLiteral("Failed for 1 item(s): gone.txt"));
    EXPECT_EQ(tagsOf(url(0)), QStringList{QStringLiteral("Red")});
    EXPECT_EQ(tagsOf(url(2)), QStringList{QStringLiteral("Red")});
    EXPECT_EQ(model->reloadGeneration(), reloadsBefore + 1);
}

TEST_F(FileListTagsTest, oneDisplayedItemShowsTheWholeListFromItAndTogglesBack)
{
    const QList<QUrl> all = displayedURLs();
    ASSERT_EQ(all.size(), 10);
    model->setSelectedItemIDs({all.at(4)});

    model->quickLookSelected();
    EXPECT_TRUE(panel.visible);
    EXPECT_EQ(panel.urls, all);
    EXPECT_EQ(panel.index, 4);

    model->quickLookSelected();
    EXPECT_FALSE(panel.visible);
}

TEST_F(FileListTagsTest, severalSelectedItemsShowInDisplayOrder)
{
    const QList<QUrl> all = displayedURLs();
    model->setSelectedItemIDs({all.at(7), all.at(2), all.at(5), url(99)});
    model->quickLookSelected();
    EXPECT_EQ(panel.urls, (QList<QUrl>{all.at(2), all.at(5), all.at(7)}));
    EXPECT_EQ(panel.index, 0);
}

TEST_F(FileListTagsTest, theColumnBrowsersOwnSelectionWins)
{
    const QList<QUrl> all = displayedURLs();
    model->setSelectedItemIDs({all.at(1)});
    model->setIsColumnSelectionActive(true);

    model->quickLookSelected();
    EXPECT_EQ(panel.presentations, 0) << "no column item yet";

    model->setColumnSelectedItem(FileItemReader::read(all.at(6), false));
    model->quickLookSelected();
    EXPECT_EQ(panel.index, 6);
}

TEST_F(FileListTagsTest, nothingSelectedShowsNothing)
{
    model->quickLookSelected();
    model->quickLook({});
    EXPECT_EQ(panel.presentations, 0);
}

} // namespace
