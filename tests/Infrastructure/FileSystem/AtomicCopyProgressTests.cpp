#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/TransferCancellation.h"
#include "Domain/Models/TransferProgressCounter.h"
#include "Infrastructure/FileSystem/AtomicCopy.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file of `size` bytes of data (a file of holes would be copied in no time).
QString makeLargeFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QByteArray block(1 << 20, 'x');
    for (qint64 written = 0; written < size; written += block.size()) {
        if (file.write(block) != block.size())
            return {};
    }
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
    const QString source = makeLargeFile(dir->filePath("large.bin"), qint64(64) << 20);
    ASSERT_FALSE(source.isEmpty());
    const QString target = dir->filePath("copy/large.bin");
    QDir().mkpath(dir->filePath("copy"));

    // Cancel once the copy has reported a share of the file, walked in steps of 1 MiB: the file
    // is then far from done.
    TransferCancellation cancel;
    TransferProgressCounter counter;
    double seen = 0;
    CopyPacing pacing;
    pacing.stepBytes = qint64(1) << 20;
    pacing.afterStep = [&](qint64 copied) {
        if (copied >= qint64(4) << 20 && !cancel.flag()) {
            seen = counter.workDone();
            cancel.setFlag(true);
        }
    };
    bool cancelled = false;
    try {
        AtomicCopy::copy(source, target, false, cancel, counter, std::nullopt, pacing);
    } catch (const FileTransferError& error) {
        cancelled = error.errorCase() == FileTransferError::Case::cancelled;
    }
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
