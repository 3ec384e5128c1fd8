/*
 * Exercises the sidebar picture store through its static calls: install, look up, load and remove.
 * A small PNG made in a scratch folder goes in as a file URL, installImage hands back a stored
 * name, and that name is the key for imagePath and loadImage. The store's folder is shared by the
 * tests, so it is emptied before and after each one.
 */
#include "Domain/Support/AppError.h"
#include "Infrastructure/Persistence/SidebarBackgroundImageStore.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class SidebarBackgroundImageStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        SidebarBackgroundImageStore::removeAll();
    }
    void TearDown() override { SidebarBackgroundImageStore::removeAll(); }

    QString picture(const QString& name)
    {
        // The size of 4 by 3 is checked again after loading, so both places must change together.
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir->filePath(name);
        // The format is named outright because Qt would otherwise take it from the extension, and
        // one test asks for a name without any.
        image.save(path, "PNG");
        return path;
    }

    QStringList stored() const
    {
        // Hidden files are listed too, so a leftover under a dotted name would also break the
        // exact comparisons.
        return QDir(SidebarBackgroundImageStore::directoryPath())
            .entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<QTemporaryDir> dir;
};

TEST_F(SidebarBackgroundImageStoreTest, InstallKeepsOnePictureNamedByItsExtension)
{
    const QString first = SidebarBackgroundImageStore::installImage(
        QUrl::fromLocalFile(picture(QStringLiteral("Photo.PNG"))));
    EXPECT_TRUE(first.startsWith(QLatin1String("sidebar-bg-")));
    EXPECT_TRUE(first.endsWith(QLatin1String(".png")));

    const QString second = SidebarBackgroundImageStore::installImage(
        QUrl::fromLocalFile(picture(QStringLiteral("noextension"))));
    EXPECT_TRUE(second.endsWith(QLatin1String(".img")));
    // The second install replaced the first picture: one file remains, although two were
    // installed.
    EXPECT_EQ(stored(), QStringList{second});
    const auto image = SidebarBackgroundImageStore::loadImage(second);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(4, 3));
}

TEST_F(SidebarBackgroundImageStoreTest, FailedInstallKeepsThePreviousPicture)
{
    const QString kept = SidebarBackgroundImageStore::installImage(
        QUrl::fromLocalFile(picture(QStringLiteral("a.png"))));
    // The source does not exist, so the install must throw before it gives up the picture already
    // stored.
    EXPECT_THROW(SidebarBackgroundImageStore::installImage(
                     QUrl::fromLocalFile(dir->filePath(QStringLiteral("missing.png")))),
                 AppError);
    EXPECT_EQ(stored(), QStringList{kept});
}

TEST_F(SidebarBackgroundImageStoreTest, NamesOutsideTheFolderAndBrokenFilesGiveNothing)
{
    for (const QString& name : {QString(), QStringLiteral("../x.png"), QStringLiteral(".."),
                                QStringLiteral("."), QStringLiteral("missing.png")})
        EXPECT_FALSE(SidebarBackgroundImageStore::imagePath(name)) << name.toStdString();
    TestSupport::writeFile(
        SidebarBackgroundImageStore::directoryPath() + QStringLiteral("/bad.png"), "not an image");
    // imagePath only needs a file to be there; decoding is left to loadImage, which refuses this
    // text.
    EXPECT_TRUE(SidebarBackgroundImageStore::imagePath(QStringLiteral("bad.png")));
    EXPECT_FALSE(SidebarBackgroundImageStore::loadImage(QStringLiteral("bad.png")));
}

TEST_F(SidebarBackgroundImageStoreTest, RemoveAllEmptiesFolderAndCache)
{
    const QString name = SidebarBackgroundImageStore::installImage(
        QUrl::fromLocalFile(picture(QStringLiteral("a.png"))));
    // Loading once before the removal matters: a picture still held in memory would otherwise go
    // unnoticed below.
    ASSERT_TRUE(SidebarBackgroundImageStore::loadImage(name));
    SidebarBackgroundImageStore::removeAll();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(SidebarBackgroundImageStore::loadImage(name));
}

} // namespace
