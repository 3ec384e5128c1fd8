#include "FileCommandFixture.h"

#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/FootprintTitle.h"

namespace {

using FileListDeleteTest = FileCommandFixture;

} // namespace

TEST_F(FileListDeleteTest, DeletesForGoodRowByRowAndJournalsWithoutUndo)
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("f%1.txt").arg(i);
    makeFiles(names);
    QDir().mkpath(path("folder/inner"));
    TestSupport::writeFile(path("folder/inner/deep.txt"), "x");
    reloadAndWait();
    const QStringList failing{"f2.txt", "f5.txt", "f8.txt"};
    for (const QString& name : failing)
        repository->failRemove.insert(url(name));
    // A selection of failed items only is cleared all the same.
    model->setSelectedItemIDs({url("f2.txt")});
    model->setPendingDeleteImmediately(urls(names));

    repository->holdRemove = true;
    model->performImmediateDelete(urls(names + QStringList{"folder"}));
    EXPECT_FALSE(model->pendingDeleteImmediately().has_value());
    // Rows leave as their items go, not at the end: two of the first four let through (one may
    // fail), the rest held.
    repository->removeGate.release(2);
    ASSERT_TRUE(waitFor([&] { return model->items().size() < 11; }));
    EXPECT_FALSE(center->jobs().isEmpty());
    repository->holdRemove = false;
    repository->removeGate.release(1000);
    ASSERT_TRUE(queueIsIdle());
    ASSERT_TRUE(waitFor([&] { return !model->isLoading() && model->items().size() == 3; }));

    EXPECT_EQ(listedNames(), failing);
    EXPECT_FALSE(QFileInfo::exists(path("folder")));
    EXPECT_TRUE(model->selectedItemIDs().isEmpty());
    ASSERT_EQ(center->pendingErrors().size(), 1);
    ASSERT_EQ(footprints.footprints().size(), 1);
    const Footprint& entry = footprints.footprints().first();
    EXPECT_EQ(entry.kind, FootprintKind::permanentDelete);
    EXPECT_TRUE(entry.steps.isEmpty());
    EXPECT_EQ(entry.title,
              makeFootprintTitle(FootprintKind::permanentDelete, QStringList(8, QString())));
    EXPECT_FALSE(footprints.canUndo());
}

TEST_F(FileListDeleteTest, AQueuedDeletionChangesNothingAndAnItemGoneMeanwhileIsReported)
{
    makeFiles({"a.txt", "b.txt"});
    reloadAndWait();
    blockQueue();
    model->performImmediateDelete(urls({"a.txt", "b.txt"}));
    EXPECT_EQ(listedNames(), (QStringList{"a.txt", "b.txt"}));
    model->setSelectedItemIDs({url("a.txt")});
    EXPECT_EQ(model->selectedItemIDs().size(), 1);

    QFile::remove(path("a.txt"));
    m_blockers.back()->finish();
    ASSERT_TRUE(queueIsIdle());
    ASSERT_TRUE(waitFor([&] { return listedNames().isEmpty(); }));
    EXPECT_EQ(center->pendingErrors().size(), 1);
    ASSERT_EQ(footprints.footprints().size(), 1);
    EXPECT_EQ(footprints.footprints().first().title,
              makeFootprintTitle(FootprintKind::permanentDelete, {"b.txt"}));
}

TEST_F(FileListDeleteTest, AnEmptyListOnlyClearsTheConfirmation)
{
    model->setPendingDeleteImmediately(QList<QUrl>{url("a.txt")});
    model->performImmediateDelete({});
    EXPECT_FALSE(model->pendingDeleteImmediately().has_value());
    EXPECT_TRUE(center->jobs().isEmpty());
}

TEST_F(FileListDeleteTest, WhenEveryDeletionFailsNothingIsJournaledButTheListIsRefreshed)
{
    makeFiles({"a.txt"});
    reloadAndWait();
    repository->failRemove.insert(url("a.txt"));
    model->setSelectedItemIDs({url("a.txt")});
    const int listings = repository->listingCalls;
    model->performImmediateDelete(urls({"a.txt"}));
    ASSERT_TRUE(queueIsIdle());
    ASSERT_TRUE(
        waitFor([&] { return repository->listingCalls > listings && !model->isLoading(); }));
    EXPECT_TRUE(footprints.footprints().isEmpty());
    EXPECT_TRUE(model->selectedItemIDs().isEmpty());
    EXPECT_EQ(listedNames(), QStringList{"a.txt"});
}
