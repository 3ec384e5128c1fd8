#include "Infrastructure/FileSystem/WriteBehindSaveFile.h"

#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that differ from one offset to the next, so a block written twice or skipped shows.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 4099) & 0xff);
    return bytes;
}

} // namespace

TEST(WriteBehindSaveFile, ReplacesTheTargetWholeOnlyOnCommit)
{
    // Several write-back windows, odd chunk sizes, a buffered and an unbuffered open, and one
    // write larger than a window.
    struct Case {
        QIODevice::OpenMode mode;
        qsizetype chunk;
    };
    const Case cases[] = {
        {QIODevice::WriteOnly | QIODevice::Unbuffered, 16384 + 17},
        {QIODevice::WriteOnly, 4093},
        {QIODevice::WriteOnly | QIODevice::Unbuffered, 19 * 1024 * 1024},
    };
    const QByteArray contents = pattern(21 * 1024 * 1024 + 5);
    for (const Case& c : cases) {
        const auto dir = TestSupport::makeScratchDir();
        const QString target = dir->filePath(QStringLiteral("target.bin"));
        TestSupport::writeFile(target, "old");

        WriteBehindSaveFile file(target);
        ASSERT_TRUE(file.open(c.mode)) << qPrintable(file.errorString());
        for (qsizetype offset = 0; offset < contents.size(); offset += c.chunk) {
            const qsizetype length = std::min(c.chunk, contents.size() - offset);
            ASSERT_EQ(file.write(contents.constData() + offset, length), length);
        }
        EXPECT_EQ(readAll(target), "old") << "chunk " << c.chunk;
        ASSERT_TRUE(file.commit()) << qPrintable(file.errorString());

        EXPECT_TRUE(readAll(target) == contents) << "chunk " << c.chunk;
        EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"target.bin"});
    }
}

// A target that was not there when the download began was made by someone else meanwhile: it
// stays, and nothing of the download is left beside it.
TEST(WriteBehindSaveFile, NeverReplacesATargetMadeWhileItWrote)
{
    const auto dir = TestSupport::makeScratchDir();
    const QString target = dir->filePath(QStringLiteral("new.bin"));
    WriteBehindSaveFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(file.errorString());
    ASSERT_EQ(file.write("downloaded"), 10);
    TestSupport::writeFile(target, "theirs");
    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_EQ(readAll(target), "theirs");
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"new.bin"});
}

TEST(WriteBehindSaveFile, AFileNeverCommittedLeavesNothingBehind)
{
    const auto dir = TestSupport::makeScratchDir();
    const QString existing = dir->filePath(QStringLiteral("existing.bin"));
    TestSupport::writeFile(existing, "keep");
    const QByteArray contents = pattern(17 * 1024 * 1024);
    for (const QString& target : {existing, dir->filePath(QStringLiteral("new.bin"))}) {
        WriteBehindSaveFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        ASSERT_EQ(file.write(contents), contents.size());
        // Dropped without commit(), as after a failed download.
    }
    EXPECT_EQ(readAll(existing), "keep");
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"existing.bin"});
}

TEST(WriteBehindSaveFile, ReachesTheTargetByItsBytesAndKeepsItsPermissions)
{
    // Names QFile cannot reach, and one that fills the file system's limit, which leaves no room
    // for a temporary named after it.
    const QByteArray names[] = {"caf\xE9.bin", "\xEE\xBE\x80.bin",
                                QByteArray(251, '\xE9') + ".bin"};
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        const auto dir = TestSupport::makeScratchDir();
        const QByteArray folder = dir->path().toUtf8();
        const QByteArray target = folder + '/' + name;
        const auto cleanup = qScopeGuard([&] { ByteNames::removeTree(target); });
        for (const bool existing : {false, true}) {
            WriteBehindSaveFile file(ByteNames::text(target));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(file.errorString());
            ASSERT_EQ(file.write(existing ? "second" : "first"), existing ? 6 : 5);
            ASSERT_TRUE(file.commit()) << qPrintable(file.errorString());
            EXPECT_EQ(ByteNames::readRaw(target), existing ? "second" : "first");
            EXPECT_EQ(ByteNames::entries(folder), QList<QByteArray>{name});
            if (!existing) {
                ASSERT_EQ(::chmod(target.constData(), 0640), 0);
            }
        }
        struct stat status {};
        ASSERT_EQ(::stat(target.constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
}
