#include "Domain/Support/AppError.h"
#include "Infrastructure/Persistence/BackgroundImageStore.h"
#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class BackgroundImageStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        BackgroundImageStore::sidebar().removeAll();
    }
    void TearDown() override { BackgroundImageStore::sidebar().removeAll(); }

    QString picture(const QString& name)
    {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir->filePath(name);
        image.save(path, "PNG");
        return path;
    }

    QStringList stored() const
    {
        return QDir(BackgroundImageStore::sidebar().directoryPath())
            .entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<QTemporaryDir> dir;
};

TEST_F(BackgroundImageStoreTest, InstallKeepsOnePictureNamedByItsExtension)
{
    const QString first = BackgroundImageStore::sidebar().installImage(
        QUrl::fromLocalFile(picture(QStringLiteral("Photo.PNG"))));
    EXPECT_TRUE(first.startsWith(QLatin1String("sidebar-bg-")));
    EXPECT_TRUE(first.endsWith(QLatin1String(".png")));

    const QString second = BackgroundImageStore::sidebar().installImage(
        QUrl::fromLocalFile(picture(QStringLiteral("noextension"))));
    EXPECT_TRUE(second.endsWith(QLatin1String(".img")));
    EXPECT_EQ(stored(), QStringList{second});
    const auto image = BackgroundImageStore::sidebar().loadImage(second);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(4, 3));
}

// A picture is installed from a file of any name, read by its bytes.
TEST_F(BackgroundImageStoreTest, InstallsAPictureWhateverItsName)
{
    const QByteArray png = ByteNames::readRaw(ByteNames::bytes(picture(QStringLiteral("a.png"))));
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray path = ByteNames::bytes(dir->path()) + '/' + name.bytes;
        ASSERT_TRUE(ByteNames::writeRaw(path, png));
        const QString installed = BackgroundImageStore::sidebar().installImage(
            QUrl::fromLocalFile(ByteNames::text(path)));
        EXPECT_EQ(stored(), QStringList{installed});
        const auto image = BackgroundImageStore::sidebar().loadImage(installed);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(4, 3));
    }
}

TEST_F(BackgroundImageStoreTest, FailedInstallKeepsThePreviousPicture)
{
    const QString kept = BackgroundImageStore::sidebar().installImage(
        QUrl::fromLocalFile(picture(QStringLiteral("a.png"))));
    EXPECT_THROW(BackgroundImageStore::sidebar().installImage(
                     QUrl::fromLocalFile(dir->filePath(QStringLiteral("missing.png")))),
                 AppError);
    EXPECT_EQ(stored(), QStringList{kept});
}

TEST_F(BackgroundImageStoreTest, NamesOutsideTheFolderAndBrokenFilesGiveNothing)
{
    for (const QString& name : {QString(), QStringLiteral("../x.png"), QStringLiteral(".."),
                                QStringLiteral("."), QStringLiteral("missing.png")})
        EXPECT_FALSE(BackgroundImageStore::sidebar().imagePath(name)) << name.toStdString();
    TestSupport::writeFile(BackgroundImageStore::sidebar().directoryPath()
                               + QStringLiteral("/bad.png"),
                           "not an image");
    EXPECT_TRUE(BackgroundImageStore::sidebar().imagePath(QStringLiteral("bad.png")));
    EXPECT_FALSE(BackgroundImageStore::sidebar().loadImage(QStringLiteral("bad.png")));
}

TEST_F(BackgroundImageStoreTest, RemoveAllEmptiesFolderAndCache)
{
    const QString name = BackgroundImageStore::sidebar().installImage(
        QUrl::fromLocalFile(picture(QStringLiteral("a.png"))));
    ASSERT_TRUE(BackgroundImageStore::sidebar().loadImage(name));
    BackgroundImageStore::sidebar().removeAll();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(BackgroundImageStore::sidebar().loadImage(name));
}

} // namespace
