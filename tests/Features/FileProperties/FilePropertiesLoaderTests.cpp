#include "Features/FileProperties/ViewModels/FilePropertiesLoader.h"
#include "Infrastructure/FileSystem/DirectorySizeService.h"
#include "Infrastructure/FileSystem/FileAttributesService.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class FilePropertiesLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        for (const char* name : {"a.txt", "b.txt", ".dotted"})
            TestSupport::writeFile(path(name), "x");
        ::chmod(QFile::encodeName(path("a.txt")).constData(), 0644);
        QObject::connect(&loader, &FilePropertiesLoader::attributesChanged, [this] {
            published << (loader.attributes() ? loader.attributes()->url : QUrl());
        });
    }

    QString path(const char* name) const { return scratch->path() + u'/' + QLatin1String(name); }
    QUrl url(const char* name) const { return QUrl::fromLocalFile(path(name)); }

    // Everything the service was asked before this has run, and its results reached the loader.
    void settle()
    {
        service.load(url("a.txt")).waitForFinished();
        QTest::qWait(50);
    }

    std::unique_ptr<QTemporaryDir> scratch;
    FileAttributesService service;
    DirectorySizeService sizes;
    FilePropertiesLoader loader{service, sizes};
    QList<QUrl> published;
};

} // namespace

TEST_F(FilePropertiesLoaderTest, OnlyTheLastRequestIsPublished)
{
    loader.load(url("a.txt"));
    loader.load(url("b.txt"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return loader.attributes() && loader.attributes()->url == url("b.txt"); }, 10000));
    EXPECT_EQ(loader.loadingURL(), std::nullopt);
    settle();
    // Asked in the same turn, the first read is never shown, however soon it ended.
    EXPECT_EQ(published, QList<QUrl>{url("b.txt")});

    // Emptied at once; the pending read is dropped when it arrives.
    loader.load(url("a.txt"));
    loader.load(std::nullopt);
    EXPECT_EQ(loader.attributes(), std::nullopt);
    settle();
    EXPECT_EQ(loader.attributes(), std::nullopt);

    // Nothing shown: an edit does nothing.
    loader.apply(FileAttributeToggle::hidden(true));
    settle();
    EXPECT_EQ(loader.attributes(), std::nullopt);
}

TEST_F(FilePropertiesLoaderTest, AnEditShowsAtOnceIsWrittenAndIsReplacedByTheDisk)
{
    loader.load(url("a.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.attributes().has_value(); }, 10000));
    loader.apply(
        FileAttributeToggle::permission(PermissionWho::others, PermissionBit::write, true));
    loader.apply(FileAttributeToggle::permission(PermissionWho::group, PermissionBit::write, true));
    // The second edit is computed from the first one shown.
    EXPECT_EQ(loader.attributes()->posix.mode, 0666);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (service.load(url("a.txt")).result().posix.mode) == (0666); }, 10000));
    settle();
    EXPECT_EQ(loader.attributes()->posix.mode, 0666);
    EXPECT_TRUE(loader.errorMessage().isEmpty());
}

TEST_F(FilePropertiesLoaderTest, AFailedEditSaysWhyAndTheRealStateComesBack)
{
    // A dot name hides the item whatever is asked; the edit shows until the refusal comes back,
    // however soon the service refuses, and asking the same item again while the re-read is
    // pending must not drop it.
    loader.load(url(".dotted"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.attributes().has_value(); }, 10000));
    ASSERT_TRUE(loader.attributes()->isHidden);
    loader.apply(FileAttributeToggle::hidden(false));
    EXPECT_FALSE(loader.attributes()->isHidden);
    loader.load(url(".dotted"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.attributes()->isHidden; }, 10000));
    EXPECT_FALSE(loader.errorMessage().isEmpty());

    // A link's own mode is never changed: the shown edit goes back to the link's real mode.
    const QString link = path("link");
    ASSERT_TRUE(QFile::link(path("a.txt"), link));
    loader.load(QUrl::fromLocalFile(link));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return loader.attributes() && loader.attributes()->isSymbolicLink; }, 10000));
    EXPECT_TRUE(loader.errorMessage().isEmpty());
    const std::uint16_t before = loader.attributes()->posix.mode;
    loader.apply(FileAttributeToggle::permission(PermissionWho::owner, PermissionBit::read, false));
    EXPECT_EQ(loader.attributes()->posix.mode, before & ~0400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loader.errorMessage().isEmpty(); }, 10000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (loader.attributes()->posix.mode) == (before); }, 10000));
    struct stat target {};
    ::stat(QFile::encodeName(path("a.txt")).constData(), &target);
    EXPECT_EQ(target.st_mode & 0777, 0644u);

    // Another item clears the message.
    loader.load(url("b.txt"));
    EXPECT_TRUE(loader.errorMessage().isEmpty());
}
