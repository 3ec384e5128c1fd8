#include "Infrastructure/FileSystem/SourceScan.h"

#include "Domain/Models/FileTransferError.h"
#include "Support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

// The limits at small numbers: sizes stop one entry before `measured`, the count at `counted`.
TEST(SourceScan, SizesAndCountsStopAtTheirLimits)
{
    const SourceScan::Limits limits{5, 9};
    const struct {
        int entries;
        qint64 fileCount;
        bool sizeComplete;
    } cases[] = {
        {4, 5, true},   // 4 entries: measured whole
        {5, 6, false},  // the fifth entry is counted but not measured
        {7, 8, false},  // counted exactly up to limit - 1 entries
        {8, 9, false},  // one more reaches the limit
        {20, 9, false}, // and counting stops there
    };
    for (const auto& c : cases) {
        const auto dir = TestSupport::makeScratchDir();
        for (int i = 0; i < c.entries; ++i)
            TestSupport::writeFile(dir->filePath(QStringLiteral("f%1").arg(i)), "1234");
        const SourceScan scan = SourceScan::of(dir->path(), limits);
        EXPECT_EQ(scan.fileCount, c.fileCount) << c.entries;
        EXPECT_EQ(scan.sizeComplete, c.sizeComplete) << c.entries;
        EXPECT_EQ(scan.logicalSize, 4 * std::min<qint64>(c.entries, limits.measured - 1))
            << c.entries;
    }
    const SourceScan file = SourceScan::of(TestSupport::makeScratchDir()->path() + "/missing");
    EXPECT_EQ(file, (SourceScan{1, 0, 0, true, std::nullopt}));
    EXPECT_EQ(SourceScan::Limits().measured, 50'000);
    EXPECT_EQ(SourceScan::Limits().counted, 200'000);
}

TEST(SourceScan, TheCapacityCheckCountsWhatChangesVolumeAndPassesEqualSpace)
{
    const FileTransferRequest copy{{QUrl::fromLocalFile("/a"), QUrl::fromLocalFile("/b")},
                                   QUrl::fromLocalFile("/dest"),
                                   FileTransferOperation::copy};
    FileTransferRequest move = copy;
    move.operation = FileTransferOperation::move;
    const QList<SourceScan> scans{{1, 1000, 900, true, {}}, {3, 500, 400, true, {}}};
    const QList<SourceScan> oneTooLarge{{1, 1000, 900, true, {}}, {200'000, 10, 10, false, {}}};
    const auto onVolume = [](QList<qsizetype> same) {
        return [same](qsizetype i) { return same.contains(i); };
    };
    EXPECT_EQ(requiredBytes(copy, scans, onVolume({0, 1})), 1500);
    EXPECT_EQ(requiredBytes(move, scans, onVolume({0})), 500);
    EXPECT_EQ(requiredBytes(move, scans, onVolume({0, 1})), 0);
    // One source too large to measure lets the job pass unchecked, unless a move keeps it.
    EXPECT_EQ(requiredBytes(copy, oneTooLarge, onVolume({})), std::nullopt);
    EXPECT_EQ(requiredBytes(move, oneTooLarge, onVolume({1})), 1000);

    const struct {
        qint64 required;
        std::optional<qint64> available;
        bool refused;
    } cases[] = {
        {1500, 1500, false}, {1500, 1499, true}, {1500, std::nullopt, false},
        {0, 0, false},       {1, 0, true},
    };
    for (const auto& c : cases) {
        try {
            checkCapacity(c.required, c.available, "/mnt/disk/dest");
            EXPECT_FALSE(c.refused) << c.required;
        } catch (const FileTransferError& error) {
            EXPECT_TRUE(c.refused) << c.required;
            EXPECT_EQ(error, FileTransferError::insufficientSpace(c.required, *c.available));
        }
    }
}
