#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/ArchiveError.h"
#include "Infrastructure/FileSystem/ArchiveService.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

namespace {

QUrl url(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

template <typename T> T resultOf(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

// The error a failed future carries.
template <typename T> std::optional<ArchiveError> errorOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const ArchiveError& error) {
        return error;
    }
    return std::nullopt;
}

QStringList entryNames(const QString& archivePath)
{
    QStringList names;
    struct archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    EXPECT_EQ(archive_read_open_filename(zip, QFile::encodeName(archivePath).constData(), 4096),
              ARCHIVE_OK);
    struct archive_entry* entry = nullptr;
    while (archive_read_next_header(zip, &entry) == ARCHIVE_OK)
        names << QString::fromUtf8(archive_entry_pathname(entry));
    archive_read_free(zip);
    return names;
}

struct CraftedEntry {
    const char* name;
    const char* contents = nullptr;
    const char* symlink = nullptr;
};

// A zip made entry by entry, the way a hostile archive would be.
void writeZip(const QString& path, const QList<CraftedEntry>& entries)
{
    struct archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    ASSERT_EQ(archive_write_open_filename(zip, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const CraftedEntry& crafted : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, crafted.name);
        if (crafted.symlink) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, crafted.symlink);
            archive_entry_set_perm(entry, 0777);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, qstrlen(crafted.contents));
        }
        archive_write_header(zip, entry);
        if (crafted.contents)
            archive_write_data(zip, crafted.contents, qstrlen(crafted.contents));
        archive_entry_free(entry);
    }
    archive_write_close(zip);
    archive_write_free(zip);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ArchiveServiceTest : public ::testing::Test {
protected:
    ArchiveServiceTest()
        : m_scratch(TestSupport::makeScratchDir())
        , m_root(m_scratch->path())
    {
    }
    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QStringList hiddenLeftovers(const QString& folder) const
    {
        return QDir(path(folder)).entryList({"*.tptmp"}, QDir::AllEntries | QDir::Hidden);
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    QDir m_root;
};

} // namespace

TEST(ArchiveNames, CommonFolderRelativePathsAndFreeNames)
{
    using ArchiveService::commonAncestorDirectory;
    using ArchiveService::relativePath;
    EXPECT_EQ(commonAncestorDirectory({}), std::nullopt);
    EXPECT_EQ(commonAncestorDirectory({url("/home/u/a/x"), url("/home/u/b/./y")}), url("/home/u"));
    EXPECT_EQ(commonAncestorDirectory({url("/home/u/a/x"), url("/home/u/a/../a/y")}),
              url("/home/u/a"));
    EXPECT_EQ(commonAncestorDirectory({url("/home/u/x"), url("/Volumes/d/y")}), std::nullopt);
    EXPECT_EQ(relativePath(url("/home/u/a/x"), url("/home/u")), "a/x");
    EXPECT_EQ(relativePath(url("/home/u"), url("/home/u")), std::nullopt);
    EXPECT_EQ(relativePath(url("/home/uv/x"), url("/home/u")), std::nullopt);
}

TEST_F(ArchiveServiceTest, FreeNamesCountFromTwoAndNeverReuseATakenOne)
{
    TestSupport::writeFile(path("Archive.zip"));
    TestSupport::writeFile(path("Archive 2.zip"));
    QDir().mkpath(path("Archive"));
    EXPECT_EQ(ArchiveService::uniqueDestinationURL(url(path("")), "Archive", "zip"),
              url(path("Archive 3.zip")));
    EXPECT_EQ(ArchiveService::uniqueDestinationURL(url(path("")), "Archive", std::nullopt),
              url(path("Archive 2")));
}

TEST_F(ArchiveServiceTest, AFolderRoundTripsUnderItsOwnNameBesideTakenNames)
{
    TestSupport::writeFile(path("Photos/a.jpg"), "jpeg");
    TestSupport::writeFile(path("Photos/.hidden"), "dot");
    TestSupport::writeFile(path("Photos/sub/-rf"), "dash");
    QFile::link("a.jpg", path("Photos/link"));
    QFile::link("..", path("Photos/sub/loop"));
    TestSupport::writeFile(path("Photos.zip"), "older archive");
    TestSupport::writeFile(path("Photos 2.zip"), "older archive");

    const QUrl archive = resultOf(ArchiveService::compress({url(path("Photos"))}, url(path(""))));
    EXPECT_EQ(archive, url(path("Photos 3.zip")));
    EXPECT_EQ(contents(path("Photos.zip")), "older archive");
    EXPECT_TRUE(hiddenLeftovers("").isEmpty());
    const QStringList names = entryNames(archive.toLocalFile());
    EXPECT_TRUE(names.contains("Photos/a.jpg")) << names.join(",").toStdString();
    EXPECT_TRUE(names.contains("Photos/sub/-rf"));

    QDir().mkpath(path("out"));
    QFile::rename(archive.toLocalFile(), path("out/Photos.zip"));
    QDir().mkpath(path("out/Photos"));
    const QUrl folder = resultOf(ArchiveService::expand(url(path("out/Photos.zip"))));
    EXPECT_EQ(folder, url(path("out/Photos 2")));
    EXPECT_EQ(contents(path("out/Photos 2/Photos/a.jpg")), "jpeg");
    EXPECT_EQ(contents(path("out/Photos 2/Photos/.hidden")), "dot");
    EXPECT_EQ(contents(path("out/Photos 2/Photos/sub/-rf")), "dash");
    // A link is followed; one that loops back stays a link.
    EXPECT_EQ(contents(path("out/Photos 2/Photos/link")), "jpeg");
    EXPECT_EQ(QFileInfo(path("out/Photos 2/Photos/sub/loop")).symLinkTarget(),
              path("out/Photos 2/Photos"));
    EXPECT_TRUE(QDir(path("out/Photos")).isEmpty());
}

TEST_F(ArchiveServiceTest, SeveralItemsAreNamedBelowTheirDeepestCommonFolder)
{
    TestSupport::writeFile(path("cur/docs/one.txt"), "1");
    TestSupport::writeFile(path("cur/docs/deep/two.txt"), "2");
    const QUrl archive = resultOf(ArchiveService::compress(
        {url(path("cur/docs/one.txt")), url(path("cur/docs/deep/two.txt"))}, url(path("cur"))));
    EXPECT_EQ(archive, url(path("cur/" + L10n::text("filelist.compress.archive_name") + ".zip")));
    EXPECT_EQ(entryNames(archive.toLocalFile()), (QStringList{"one.txt", "deep/two.txt"}));
}

TEST_F(ArchiveServiceTest, AMissingSourceFailsWithoutLeavingAnArchive)
{
    const auto error = errorOf(ArchiveService::compress({url(path("nothing"))}, url(path(""))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domainName(), "Tessaplume.Zip");
    EXPECT_TRUE(error->description().startsWith("zip exit status "));
    EXPECT_TRUE(
        QDir(path("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ArchiveServiceTest, HostileOrDamagedArchivesFailAndLeaveNothingBehind)
{
    QDir().mkpath(path("outside"));
    struct Case {
        const char* name;
        QList<CraftedEntry> entries;
    };
    const QByteArray absolute = QFile::encodeName(path("outside/absolute.txt"));
    const QByteArray outside = QFile::encodeName(path("outside"));
    const QList<Case> cases = {
        {"dotdot", {{"ok.txt", "fine"}, {"../outside/escaped.txt", "bad"}}},
        {"absolute", {{absolute.constData(), "bad"}}},
        {"through-link", {{"link", nullptr, outside.constData()}, {"link/through.txt", "bad"}}},
    };
    for (const Case& c : cases) {
        const QString archive = path(QString("%1.zip").arg(c.name));
        writeZip(archive, c.entries);
        const auto error = errorOf(ArchiveService::expand(url(archive)));
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domainName(), "Tessaplume.Unzip");
        EXPECT_TRUE(error->description().startsWith("ditto -xk exit status ")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path(c.name))) << c.name;
        EXPECT_TRUE(QDir(path("outside")).isEmpty()) << c.name;
    }

    TestSupport::writeFile(path("Archive.zip"), "PK\x03\x04 this is not really a zip");
    QDir().mkpath(path("Archive"));
    TestSupport::writeFile(path("Archive/keep.txt"), "mine");
    EXPECT_TRUE(errorOf(ArchiveService::expand(url(path("Archive.zip")))));
    EXPECT_FALSE(QFileInfo::exists(path("Archive 2")));
    EXPECT_EQ(contents(path("Archive/keep.txt")), "mine");
}
