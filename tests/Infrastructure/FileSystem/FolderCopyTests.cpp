/*
 * Runs AtomicCopy::copy on real folder trees in a scratch directory and judges it by what is then
 * on disk and in the progress counter. Each test builds a source tree, copies it to a sibling
 * named copy, and reads the result back through the small helpers, which turn a missing file into
 * a value that fails the comparison. Two tests also pass a CopyPacing whose callback runs inside
 * the large file's copy, which lets them stop, fail or cancel the work at a point they choose. The
 * cancellation and counter objects are local to a test and shared by reference with the copy, so
 * they must outlive it.
 */
#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/TransferCancellation.h"
#include "Domain/Models/TransferProgressCounter.h"
#include "Infrastructure/FileSystem/AtomicCopy.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/PosixError.h"
#include "Support/TestSupport.h"
#include "Support/ThreadGate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Uses lstat, so a link is described itself instead of what it points to. When the call fails the
// struct stays zeroed, and a check against a real mode or time then fails.
struct stat statusOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

QByteArray contents(const QString& path)
{
    // The marker keeps a file that can't be opened apart from an empty one, which gives an empty
    // array.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList temporaries(const QString& folder)
{
    // The pattern starts with a dot, so QDir::Hidden is needed; without it the list would be empty
    // even with leftovers present. Only the given folder is searched, not its subfolders.
    return QDir(folder).entryList({QStringLiteral(".*.tptmp")},
                                  QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The large file spans four steps (64 KiB / 16 KiB), while the other files in the paced tests hold
// one byte.
constexpr qint64 kLargeSize = 64 * 1024;
constexpr qint64 kStep = 16 * 1024;

} // namespace

// More files than wait for a worker at once, spread over folders, with a read-only folder
// that holds files, a link, attributes and times: the copy is the tree, item for item.
TEST(FolderCopy, AWideTreeArrivesWholeWithModesTimesLinksAndAttributes)
{
    auto dir = TestSupport::makeScratchDir();
    const QString source = dir->filePath("tree");
    // File i goes to folder i % 7 with its number repeated i % 50 + 1 times: f599 lands in d4 as
    // 50 copies of "599", 150 bytes. Contents differ between files, so a mix-up would show.
    for (int i = 0; i < 600; ++i)
        TestSupport::writeFile(QStringLiteral("%1/d%2/f%3.txt").arg(source).arg(i % 7).arg(i),
                               QByteArray::number(i).repeated(i % 50 + 1));
    // Everything inside locked is created and tagged before the chmod calls below, because a 0555
    // folder refuses new entries to an ordinary user.
    TestSupport::writeFile(source + "/locked/inner/kept.txt", "kept");
    QFile::link("../d0/f0.txt", source + "/locked/link");
    ::chmod(QFile::encodeName(source + "/d3/f3.txt").constData(), 0604);
    const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(source + "/d5/f5.txt").constData(), past, 0);
    const bool attributes = TestSupport::supportsUserXattrs(dir->path());
    if (attributes) {
        ExtendedAttributes::set(source + "/d1/f1.txt", ExtendedAttributes::userTagsName, "file");
        ExtendedAttributes::set(source + "/locked", ExtendedAttributes::userTagsName, "folder");
    }
    ::chmod(QFile::encodeName(source + "/locked/inner").constData(), 0555);
    ::chmod(QFile::encodeName(source + "/locked").constData(), 0555);

    const QString target = dir->filePath("copy");
    TransferCancellation cancel;
    TransferProgressCounter counter;
    // 612 counts every item: 600 numbered files, the folders d0 to d6, locked, inner, kept.txt,
    // the link, and the tree folder itself.
    AtomicCopy::copy(source, target, false, cancel, counter, 612);

    for (int i = 0; i < 600; ++i) {
        const QString relative = QStringLiteral("/d%1/f%2.txt").arg(i % 7).arg(i);
        ASSERT_EQ(contents(target + relative), contents(source + relative)) << relative.toStdString();
    }
    EXPECT_EQ(contents(target + "/locked/inner/kept.txt"), "kept");
    // symLinkTarget resolves the relative link against its own folder, so the expected path lies
    // in the copy. A link rewritten to point at the source would fail here.
    EXPECT_EQ(QFile::symLinkTarget(target + "/locked/link"), target + "/d0/f0.txt");
    EXPECT_EQ(statusOf(target + "/d3/f3.txt").st_mode & 07777, 0604u);
    EXPECT_EQ(statusOf(target + "/d5/f5.txt").st_mtim.tv_sec, 1'000'000'000);
    EXPECT_EQ(statusOf(target + "/locked").st_mode & 07777, 0555u);
    EXPECT_EQ(statusOf(target + "/locked/inner").st_mode & 07777, 0555u);
    if (attributes) {
        EXPECT_EQ(ExtendedAttributes::get(target + "/d1/f1.txt", ExtendedAttributes::userTagsName),
                  "file");
        EXPECT_EQ(ExtendedAttributes::get(target + "/locked", ExtendedAttributes::userTagsName),
                  "folder");
    }
    EXPECT_EQ(counter.value(), 612);
    EXPECT_DOUBLE_EQ(counter.workDone(), 612.0);
    EXPECT_TRUE(temporaries(dir->path()).isEmpty());
    ::chmod(QFile::encodeName(source + "/locked/inner").constData(), 0755);
    ::chmod(QFile::encodeName(source + "/locked").constData(), 0755);
    ::chmod(QFile::encodeName(target + "/locked/inner").constData(), 0755);
    ::chmod(QFile::encodeName(target + "/locked").constData(), 0755);
}

// The small files of a folder do not wait behind a large one: with the large file's copy held
// midway, all the others are copied.
TEST(FolderCopy, SmallFilesAreCopiedWhileALargeOneIsInFlight)
{
    auto dir = TestSupport::makeScratchDir();
    const QString source = dir->filePath("tree");
    TestSupport::writeFile(source + "/a-large.bin", QByteArray(kLargeSize, 'l'));
    for (int i = 0; i < 20; ++i)
        TestSupport::writeFile(QStringLiteral("%1/small%2.txt").arg(source).arg(i), "s");

    TestSupport::ThreadGate gate;
    TransferCancellation cancel;
    TransferProgressCounter counter;
    std::thread copying([&] {
        AtomicCopy::copy(source, dir->filePath("copy"), false, cancel, counter, std::nullopt,
                         CopyPacing{kStep, [&gate](qint64) { gate.hold(); }});
    });
    // The results are stored, not checked at once, so that the gate is opened and the thread
    // joined whatever happened.
    const bool held = QTest::qWaitFor([&] { return gate.held(); }, 20'000);
    const bool othersDone = QTest::qWaitFor([&] { return counter.workDone() >= 20.0; }, 20'000);
    // Must come before the join: the copy can't finish while its callback is held.
    gate.open();
    copying.join();
    EXPECT_TRUE(held);
    EXPECT_TRUE(othersDone) << "files finished beside the held one: " << counter.workDone();
    EXPECT_EQ(contents(dir->filePath("copy/a-large.bin")), QByteArray(kLargeSize, 'l'));
}

// A file that fails or a cancel inside one file stops the whole copy: nothing under the final
// name, no temporary left, and the failure is the one the file met.
TEST(FolderCopy, AFailureOrCancelInOneFileEndsTheCopyWithoutLeftovers)
{
    struct Case {
        const char* name;
        bool cancels;
    };
    for (const Case& c : {Case{"failure", false}, Case{"cancel", true}}) {
        SCOPED_TRACE(c.name);
        auto dir = TestSupport::makeScratchDir();
        const QString source = dir->filePath("tree");
        for (int i = 0; i < 300; ++i)
            TestSupport::writeFile(QStringLiteral("%1/d%2/f%3.txt").arg(source).arg(i % 3).arg(i),
                                   "s");
        TestSupport::writeFile(source + "/d1/large.bin", QByteArray(kLargeSize, 'l'));

        TransferCancellation cancel;
        TransferProgressCounter counter;
        // The failure row throws out of the callback; the cancel row only raises the flag and
        // returns, leaving the copy to notice it.
        const CopyPacing pacing{kStep, [&](qint64) {
                                    if (!c.cancels)
                                        throw PosixError{EIO};
                                    cancel.setFlag(true);
                                }};
        std::optional<int> error;
        bool cancelled = false;
        try {
            AtomicCopy::copy(source, dir->filePath("copy"), false, cancel, counter, std::nullopt,
                             pacing);
        } catch (const PosixError& thrown) {
            error = thrown.errorNumber();
        } catch (const FileTransferError& thrown) {
            // Any other FileTransferError leaves both results unset, which fails either row, as
            // does a copy that returns normally.
            cancelled = thrown.errorCase() == FileTransferError::Case::cancelled;
        }
        EXPECT_EQ(cancelled, c.cancels);
        EXPECT_EQ(error, c.cancels ? std::nullopt : std::optional(EIO));
        EXPECT_FALSE(QFileInfo::exists(dir->filePath("copy")));
        EXPECT_TRUE(temporaries(dir->path()).isEmpty());
    }
}
