#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/TransferCancellation.h"
#include "Domain/Models/TransferProgressCounter.h"
#include "Infrastructure/FileSystem/AtomicCopy.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A large file without allocated blocks: cheap to make, copied like any other.
QString makeLargeFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return path;
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.tptmp")},
                                  QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(AtomicCopyProgress, ALargeFileCountsItsBytesAndStopsWhenCancelledInside)
{
    auto dir = TestSupport::makeScratchDir();
    const QString source = makeLargeFile(dir->filePath("large.bin"), qint64(2) << 30);
    ASSERT_FALSE(source.isEmpty());
    const QString target = dir->filePath("copy/large.bin");
    QDir().mkpath(dir->filePath("copy"));

    // Cancel as soon as the copy reports a share of the file: the file is then far from done.
    TransferCancellation cancel;
    TransferProgressCounter counter;
    std::atomic<bool> stop = false;
    double seen = 0;
    std::thread watcher([&] {
        while (!stop) {
            const double done = counter.workDone();
            if (done > 0 && done < 1) {
                seen = done;
                cancel.setFlag(true);
                return;
            }
            std::this_thread::yield();
        }
    });
    bool cancelled = false;
    try {
        AtomicCopy::copy(source, target, false, cancel, counter);
    } catch (const FileTransferError& error) {
        cancelled = error.errorCase() == FileTransferError::Case::cancelled;
    }
    stop = true;
    watcher.join();
    EXPECT_TRUE(cancelled) << "the copy ran to its end; share seen: " << seen;
    EXPECT_GT(seen, 0.0);
    EXPECT_LT(seen, 0.5);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(leftovers(dir->filePath("copy")).isEmpty());
}

TEST(AtomicCopyProgress, AFinishedFolderIsWorthEveryItemItCounted)
{
    auto dir = TestSupport::makeScratchDir();
    TestSupport::writeFile(dir->filePath("folder/a.txt"), "a");
    TestSupport::writeFile(dir->filePath("folder/sub/b.txt"), "b");
    TransferCancellation cancel;
    TransferProgressCounter counter;
    AtomicCopy::copy(dir->filePath("folder"), dir->filePath("copy"), false, cancel, counter);
    EXPECT_EQ(counter.value(), 4);
    EXPECT_DOUBLE_EQ(counter.workDone(), 4.0);
}
