#include "FileCommandFixture.h"

namespace {

using FileListLifetimeTest = FileCommandFixture;

} // namespace

TEST_F(FileListLifetimeTest, ATabClosedWhileItsFolderIsListedIsLeftAlone)
{
    makeFiles({"a.txt"});
    repository->holdListing = true;
    QFuture<void> load = model->reload();
    ASSERT_TRUE(waitFor([&] { return repository->listingCalls == 1; }));
    model.reset();
    repository->listingGate.release();
    ASSERT_TRUE(waitFor([&] { return load.isFinished(); }));
}

TEST_F(FileListLifetimeTest, ATabClosedWhileItsJobsRunLetsTheJobsEnd)
{
    makeFiles({"a.txt", "b.txt", "c.txt"});
    reloadAndWait();
    repository->holdTrash = true;
    model->moveToTrash(urls({"a.txt"}));
    model->performImmediateDelete(urls({"b.txt"}));
    ASSERT_TRUE(waitFor([&] { return repository->trashCalls == 1; }));
    model.reset();
    repository->trashGate.release();
    ASSERT_TRUE(queueIsIdle());
    EXPECT_FALSE(QFileInfo::exists(path("a.txt")));
    // The deletion's body finds no model and does nothing.
    EXPECT_TRUE(QFileInfo::exists(path("b.txt")));
}
