/*
 * Checks how the list model follows cloud downloads and evictions, with a fake service in place of
 * the shared one. A test sets an item's status in the fake, asks the model to download it, then
 * changes the status and lets the event loop run so that polling can notice. What counts is the
 * set of watched urls, whether polling is still on, and by how much reloadGeneration grows. The
 * service is application-wide state, so it is installed in SetUp and removed in TearDown.
 */
#include "Features/FileList/ViewModels/FileCommandTestSupport.h"

#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/CloudFolders/FakeCloudItemService.h"
#include "Support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace FileCommandTestSupport;

namespace {

using Status = FakeCloudItemService::Status;

class FileListCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        folder = scratch->path();
        for (const char* name : {"one", "two", "three"})
            TestSupport::writeFile(path(QString::fromLatin1(name)));
        QDir().mkpath(path(QStringLiteral("other")));
        model = std::make_unique<FileListViewModel>(urlOf(folder),
                                                    std::make_shared<FileSystemRepository>());
        // Short enough that the 80 ms pumps in the tests leave room for several polling passes.
        model->setCloudPollInterval(std::chrono::milliseconds(20));
        await(model->reload());
        cloud = std::make_shared<FakeCloudItemService>();
        CloudItemService::setShared(cloud);
    }

    // The shared service outlives the fixture, so a fake left in place would reach later tests.
    void TearDown() override { CloudItemService::setShared(nullptr); }

    QString path(const QString& name) const { return folder + u'/' + name; }
    QUrl url(const char* name) const { return urlOf(path(QString::fromLatin1(name))); }
    // Read from disk instead of being looked up in the model's list.
    FileItem item(const char* name) const { return FileItemReader::read(url(name), true); }

    // Waits for the request, not for the download: the fake keeps the item at notDownloaded until
    // the test sets another status, so the model is still watching it on return.
    void download(const char* name)
    {
        cloud->setStatus(url(name), Status::notDownloaded);
        await(model->downloadCloudItem(item(name)));
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QString folder;
    std::unique_ptr<FileListViewModel> model;
    // The same object as the shared service, which lets a test change a status after the model has
    // begun to watch.
    std::shared_ptr<FakeCloudItemService> cloud;
};

TEST_F(FileListCloudTest, aFinishedDownloadReloadsTheFolderAndEndsTheWatch)
{
    download("one");
    EXPECT_EQ(model->cloudDownloading(), QSet{url("one")});
    EXPECT_TRUE(model->isCloudDownloadPolling());
    pump(80);
    // Taken after some passes have run, so the count at the end covers just the reload caused by
    // the finished download.
    const qint64 reloadsBefore = model->reloadGeneration();
    EXPECT_TRUE(model->isCloudDownloadPolling()) << "still downloading";

    cloud->setStatus(url("one"), Status::downloaded);
    ASSERT_TRUE(waitUntil([&] { return !model->isCloudDownloadPolling(); }));
    EXPECT_EQ(model->reloadGeneration(), reloadsBefore + 1);
    EXPECT_TRUE(model->cloudDownloading().isEmpty());
}

// Three downloads cost two reloads: one and two finish together and share the first, three
// finishes later and causes the second.
TEST_F(FileListCloudTest, eachPassWithAFinishedDownloadReloadsOnce)
{
    download("one");
    download("two");
    download("three");
    EXPECT_EQ(model->cloudDownloading().size(), 3);
    const qint64 start = model->reloadGeneration();

    // No events are processed between these two calls, so a pass run by this thread's event loop
    // finds both finished.
    cloud->setStatus(url("one"), Status::downloaded);
    cloud->setStatus(url("two"), Status::downloaded);
    ASSERT_TRUE(waitUntil([&] { return model->cloudDownloading().size() == 1; }));
    // Waited for separately, since the watched set may shrink before the reload has been counted.
    ASSERT_TRUE(waitUntil([&] { return model->reloadGeneration() == start + 1; }));
    // Leaves time for a surplus reload to show up while three is still being watched.
    pump(80);
    EXPECT_EQ(model->reloadGeneration(), start + 1);

    cloud->setStatus(url("three"), Status::downloaded);
    ASSERT_TRUE(waitUntil([&] { return !model->isCloudDownloadPolling(); }));
    EXPECT_EQ(model->reloadGeneration(), start + 2);
}

// Covers two ways out of the watch: one is no longer in the shown list once the model moves to
// another folder, and two is gone from the cloud.
TEST_F(FileListCloudTest, downloadsThatLeaveTheListOrTheCloudAreDroppedWithoutAReload)
{
    download("one");
    download("two");
    cloud->setStatus(url("two"), Status::gone);
    model->setCurrentURL(urlOf(path(QStringLiteral("other"))));
    await(model->reload());
    // The reload for the new folder is done by now, so it doesn't count against the watch.
    const qint64 reloadsBefore = model->reloadGeneration();

    ASSERT_TRUE(waitUntil([&] { return !model->isCloudDownloadPolling(); }));
    EXPECT_TRUE(model->cloudDownloading().isEmpty());
    EXPECT_EQ(model->reloadGeneration(), reloadsBefore);
}

TEST_F(FileListCloudTest, aDownloadThatNeverFinishesIsWatchedForABoundedNumberOfPasses)
{
    // With no pause between passes the limit is reached quickly; the longer timeout below leaves
    // room for all of them.
    model->setCloudPollInterval(std::chrono::milliseconds(0));
    download("one");
    ASSERT_TRUE(waitUntil([&] { return !model->isCloudDownloadPolling(); }, 30000));
    // Giving up ends the polling but keeps the url in the set of downloads.
    EXPECT_TRUE(model->cloudDownloading().contains(url("one")));
}

TEST_F(FileListCloudTest, refusedRequestsShowTheErrorAndWatchNothing)
{
    cloud->setRefusesRequests(true);
    download("one");
    EXPECT_EQ(model->errorMessage(),
              CloudItemError(CloudItemError::Case::notCloudItem, path(QStringLiteral("one")))
                  .description());
    EXPECT_TRUE(model->cloudDownloading().isEmpty());
    EXPECT_FALSE(model->isCloudDownloadPolling());

    // Clears the download's message, so the check after the eviction can't pass on the old one.
    model->setErrorMessage(std::nullopt);
    const qint64 reloadsBefore = model->reloadGeneration();
    await(model->evictCloudItem(item("two")));
    EXPECT_TRUE(model->errorMessage());
    EXPECT_EQ(model->reloadGeneration(), reloadsBefore);
}

TEST_F(FileListCloudTest, evictingReloadsTheFolder)
{
    cloud->setStatus(url("two"), Status::downloaded);
    const qint64 reloadsBefore = model->reloadGeneration();
    await(model->evictCloudItem(item("two")));
    EXPECT_EQ(cloud->evictions(), QList{url("two")});
    EXPECT_EQ(model->reloadGeneration(), reloadsBefore + 1);
    EXPECT_FALSE(model->errorMessage());
}

} // namespace
