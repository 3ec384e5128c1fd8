#include "Infrastructure/FileSystem/DirectorySizeService.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <unistd.h>

namespace {

class DirectorySizeServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        root = scratch->path();
    }

    QUrl folder(const QString& relative) const
    {
        return QUrl::fromLocalFile(root + u'/' + relative);
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QString root;
    DirectorySizeService service;
};

} // namespace

TEST_F(DirectorySizeServiceTest, CountsRegularFilesAtAnyDepthAndNothingElse)
{
    TestSupport::writeFile(root + QStringLiteral("/tree/a.bin"), QByteArray(1000, 'a'));
    TestSupport::writeFile(root + QStringLiteral("/tree/.hidden"), QByteArray(20, 'h'));
    TestSupport::writeFile(root + QStringLiteral("/tree/x/y/z/deep.bin"), QByteArray(300, 'd'));
    TestSupport::writeFile(root + QStringLiteral("/outside/big.bin"), QByteArray(5000, 'b'));
    QDir().mkpath(root + QStringLiteral("/tree/empty"));
    QDir().mkpath(root + QStringLiteral("/emptyFolder"));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/outside/big.bin"),
                            root + QStringLiteral("/tree/link-to-file")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/outside"),
                            root + QStringLiteral("/tree/link-to-folder")));

    EXPECT_EQ(service.totalSize({folder(QStringLiteral("tree"))}).result(), 1320);
    EXPECT_EQ(service.totalSize({folder(QStringLiteral("emptyFolder"))}).result(), 0);
    EXPECT_EQ(service.totalSize({folder(QStringLiteral("missing"))}).result(), 0);
    EXPECT_EQ(service.totalSize({folder(QStringLiteral("tree")), folder(QStringLiteral("outside"))})
                  .result(),
              6320);
    // The folder asked about may itself be a link.
    EXPECT_EQ(service.totalSize({folder(QStringLiteral("tree/link-to-folder"))}).result(), 5000);
}

TEST_F(DirectorySizeServiceTest, UnreadableSubfoldersAreSkipped)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TestSupport::writeFile(root + QStringLiteral("/t/ok.bin"), QByteArray(10, 'o'));
    TestSupport::writeFile(root + QStringLiteral("/t/closed/secret.bin"), QByteArray(99, 's'));
    QFile::setPermissions(root + QStringLiteral("/t/closed"), QFileDevice::Permissions());
    EXPECT_EQ(service.totalSize({folder(QStringLiteral("t"))}).result(), 10);
    QFile::setPermissions(root + QStringLiteral("/t/closed"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(DirectorySizeServiceTest, TotalsAreRememberedPerModificationDate)
{
    TestSupport::writeFile(root + QStringLiteral("/f/a.bin"), QByteArray(100, 'a'));
    const QUrl url = folder(QStringLiteral("f"));
    const QDateTime monday = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QDateTime tuesday = monday.addDays(1);

    EXPECT_EQ(service.cachedSize(url, monday), std::nullopt);
    EXPECT_EQ(service.folderSize(url, monday).result(), 100);
    EXPECT_EQ(service.cachedSize(url, monday), 100);
    EXPECT_EQ(service.cachedSize(folder(QStringLiteral("f/")), monday), 100);

    TestSupport::writeFile(root + QStringLiteral("/f/b.bin"), QByteArray(50, 'b'));
    // Same date: the remembered total stands, without measuring.
    QFuture<qint64> cached = service.folderSize(url, monday);
    EXPECT_TRUE(cached.isFinished());
    EXPECT_EQ(cached.result(), 100);
    EXPECT_EQ(service.cachedSize(url, tuesday), std::nullopt);
    EXPECT_EQ(service.cachedSize(url, std::nullopt), std::nullopt);
    EXPECT_EQ(service.folderSize(url, tuesday).result(), 150);
    EXPECT_EQ(service.cachedSize(url, monday), std::nullopt);

    EXPECT_EQ(service.folderSize(url, std::nullopt).result(), 150);
    EXPECT_EQ(service.cachedSize(url, std::nullopt), 150);
}

TEST_F(DirectorySizeServiceTest, CancelledMeasurementsAreNotRemembered)
{
    for (int i = 0; i < 400; ++i) {
        for (int j = 0; j < 10; ++j)
            TestSupport::writeFile(root + QStringLiteral("/big/%1/%2.bin").arg(i).arg(j),
                                   "0123456789");
    }
    const QUrl url = folder(QStringLiteral("big"));

    QFuture<qint64> measuring = service.folderSize(url, std::nullopt);
    QFuture<qint64> queued = service.folderSize(url, std::nullopt);
    measuring.cancel();
    queued.cancel();
    measuring.waitForFinished();
    queued.waitForFinished();
    ASSERT_TRUE(queued.isCanceled());
    if (measuring.isCanceled()) {
        EXPECT_EQ(service.cachedSize(url, std::nullopt), std::nullopt);
    }
    EXPECT_EQ(service.folderSize(url, std::nullopt).result(), 40000);
}
