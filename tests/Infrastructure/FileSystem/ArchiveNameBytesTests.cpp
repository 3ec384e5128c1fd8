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
    const auto scratch = TestSupport::makeScratchDir();
    const QByteArray root = ByteNames::bytes(scratch->path());
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray source = root + "/src";
        const QByteArray folder = source + "/in " + name.bytes.left(240);
        ASSERT_EQ(::mkdir(source.constData(), 0755), 0);
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(source + '/' + name.bytes, "top"));
        ASSERT_TRUE(ByteNames::writeRaw(folder + '/' + name.bytes, "inner"));

        QFuture<QUrl> compressed = ArchiveService::compress(
            {QUrl::fromLocalFile(ByteNames::text(source + '/' + name.bytes)),
             QUrl::fromLocalFile(ByteNames::text(folder))},
            QUrl::fromLocalFile(ByteNames::text(root)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return compressed.isFinished(); }, 20000));
        const QUrl archive = compressed.result();
        QFuture<QUrl> expanded = ArchiveService::expand(archive);
        ASSERT_TRUE(QTest::qWaitFor([&] { return expanded.isFinished(); }, 20000));
        const QByteArray out = ByteNames::bytes(expanded.result().toLocalFile());
        EXPECT_EQ(ByteNames::readRaw(out + '/' + name.bytes), "top");
        EXPECT_EQ(ByteNames::readRaw(out + "/in " + name.bytes.left(240) + '/' + name.bytes), "inner");
        EXPECT_EQ(ByteNames::entries(out).size(), 2);

        ByteNames::removeTree(source);
        ByteNames::removeTree(out);
        ByteNames::removeTree(ByteNames::bytes(archive.toLocalFile()));
        ASSERT_TRUE(ByteNames::entries(root).isEmpty());
    }
}
