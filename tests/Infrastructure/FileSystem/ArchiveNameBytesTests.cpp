#include "Infrastructure/FileSystem/ArchiveService.h"
#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Items picked in the app by their text form go into an archive under their bytes and come out
// of it under the same bytes, each name of the table at the top and inside a folder.
TEST(ArchiveNameBytes, EveryNameRoundTripsThroughCompressAndExpand)
{
    using namespace ByteNames;
    const auto scratch = TestSupport::makeScratchDir();
    const QByteArray root = bytes(scratch->path());
    for (const Name& name : table()) {
        SCOPED_TRACE(name.label);
        // How the archive treats a backslash in an entry's name is its own rule, tested with it.
        if (name.bytes.contains('\\'))
            continue;
        const QByteArray source = root + "/src";
        const QByteArray folder = source + "/in " + name.bytes.left(240);
        ASSERT_EQ(::mkdir(source.constData(), 0755), 0);
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        ASSERT_TRUE(writeRaw(source + '/' + name.bytes, "top"));
        ASSERT_TRUE(writeRaw(folder + '/' + name.bytes, "inner"));

        QFuture<QUrl> compressed = ArchiveService::compress(
            {QUrl::fromLocalFile(text(source + '/' + name.bytes)),
             QUrl::fromLocalFile(text(folder))},
            QUrl::fromLocalFile(text(root)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return compressed.isFinished(); }, 20000));
        const QUrl archive = compressed.result();
        QFuture<QUrl> expanded = ArchiveService::expand(archive);
        ASSERT_TRUE(QTest::qWaitFor([&] { return expanded.isFinished(); }, 20000));
        const QByteArray out = bytes(expanded.result().toLocalFile());
        EXPECT_EQ(readRaw(out + '/' + name.bytes), "top");
        EXPECT_EQ(readRaw(out + "/in " + name.bytes.left(240) + '/' + name.bytes), "inner");
        EXPECT_EQ(entries(out).size(), 2);

        removeTree(source);
        removeTree(out);
        removeTree(bytes(archive.toLocalFile()));
        ASSERT_TRUE(entries(root).isEmpty());
    }
}
