/*
 * Loads selections of files and folders into the loader and checks the figures it shows at once,
 * while folders are being measured, and at the end. Files are added up inside load(), whereas
 * folder sizes arrive later, so the tests run the event loop until isComputingFolders turns false.
 * The fixture keeps a copy of the figures at every statsChanged, which lets a test check the
 * states in between as well as the last one.
 */
#include "Features/RightSidebar/ViewModels/SelectionStatsLoader.h"
#include "Infrastructure/FileSystem/DirectorySizeService.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

class SelectionStatsLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        QObject::connect(&loader, &SelectionStatsLoader::statsChanged,
                         [this] { published << loader.stats(); });
    }

    FileItem file(const char* name, std::optional<qint64> size) const
    {
        FileItem item;
        item.setUrl(QUrl::fromLocalFile(scratch->path() + u'/' + QLatin1String(name)));
        item.size = size;
        return item;
    }
    // A folder holding one file of `bytes` bytes.
    FileItem folder(const char* name, int bytes) const
    {
        // The content lies one level down, so the measurement has to go into subfolders to find
        // it.
        const QString path = scratch->path() + u'/' + QLatin1String(name);
        TestSupport::writeFile(path + QStringLiteral("/inner/content"), QByteArray(bytes, 'x'));
        FileItem item;
        item.setUrl(QUrl::fromLocalFile(path));
        item.isDirectory = true;
        return item;
    }

    std::unique_ptr<QTemporaryDir> scratch;
    DirectorySizeService service;
    SelectionStatsLoader loader{service};
    QList<std::optional<SelectionStats>> published;
};

} // namespace

TEST_F(SelectionStatsLoaderTest, FilesAreCountedAtOnceAndFoldersInTheBackground)
{
    loader.load({file("a", 10), file("b", std::nullopt), file("c", 5)});
    ASSERT_TRUE(loader.stats());
    // A file of unknown size is counted but adds nothing: 10 + 5 = 15 for three files.
    EXPECT_EQ(*loader.stats(), (SelectionStats{3, 3, 0, 15, false, 0}));

    loader.load({folder("one", 100), file("d", 7), folder("two", 20)});
    ASSERT_TRUE(loader.stats());
    // The computing state never shows a folder as 0 bytes: it says the total is not done.
    EXPECT_EQ(*loader.stats(), (SelectionStats{3, 1, 2, 7, true, 0}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loader.stats()->isComputingFolders; }, 10000));
    // 7 from the file plus 100 and 20 from the folders.
    EXPECT_EQ(*loader.stats(), (SelectionStats{3, 1, 2, 127, false, 0}));

    // One item, then none: no statistics.
    loader.load({file("a", 10)});
    EXPECT_EQ(loader.stats(), std::nullopt);
    loader.load({});
    EXPECT_EQ(loader.stats(), std::nullopt);
}

TEST_F(SelectionStatsLoaderTest, ANewSelectionCancelsTheOldMeasurementAndTheSameOneGoesOn)
{
    const FileItem big = folder("big", 5000);
    const FileItem small = folder("small", 3);
    const FileItem other = folder("other", 4);
    loader.load({big, file("a", 1)});
    loader.load({small, other});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return loader.stats() && !loader.stats()->isComputingFolders; }, 10000));
    EXPECT_EQ(loader.stats()->totalBytes, 7);
    // Only the big folder can bring a total to 5000, so any such figure must come from the
    // selection that was replaced.
    for (const std::optional<SelectionStats>& shown : std::as_const(published))
        EXPECT_FALSE(shown && shown->totalBytes >= 5000) << "the old selection's total was shown";

    // The same items in another order: nothing restarts, nothing new is published.
    published.clear();
    loader.load({other, small});
    EXPECT_TRUE(published.isEmpty());
    EXPECT_FALSE(loader.isMeasuring());
}

TEST_F(SelectionStatsLoaderTest, FoldersThatDoNotAnswerHoldOnlyTheirOwnFigure)
{
    // A folder check held at a gate stands in for a mount that stopped answering.
    std::mutex lock;
    std::condition_variable opened;
    bool held = true;
    int waiting = 0;
    SelectionStatsLoader gated(service, nullptr, [&](const QUrl& url) {
        std::unique_lock<std::mutex> guard(lock);
        ++waiting;
        // The time limit ends the wait even if the gate is never opened, so a failing test cannot
        // hang for good.
        opened.wait_for(guard, std::chrono::seconds(20), [&] { return !held; });
        --waiting;
        return !url.path().endsWith(QStringLiteral("locked"));
    });
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();

    gated.load({folder("one", 10), folder("locked", 5), file("a", 3)});
    ASSERT_TRUE(gated.stats());
    EXPECT_EQ(*gated.stats(), (SelectionStats{3, 1, 2, 3, true, 0}));
    // The timer can tick only if load() returned and the event loop runs while a check is still
    // held.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 10000));
    {
        const std::lock_guard<std::mutex> guard(lock);
        // One check waits although two folders were selected, so the second is not started while
        // the first has no answer.
        EXPECT_EQ(waiting, 1) << "the folders were checked before the figures showed";
        held = false;
    }
    opened.notify_all();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !gated.isMeasuring() && !gated.stats()->isComputingFolders; }, 20000));
    // 3 + 10 = 13. The locked folder still counts among the two folders but adds no bytes, and the
    // last field reports it.
    EXPECT_EQ(*gated.stats(), (SelectionStats{3, 1, 2, 13, false, 1}));
}
