#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/ArchiveError.h"
#include "Infrastructure/FileSystem/ArchiveService.h"
#include "Infrastructure/FileSystem/ZipWriter.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <fcntl.h>
#include <cstring>
#include <locale.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // The archive's one folder of its own name is expanded once, not nested.
    EXPECT_EQ(contents(path("out/Photos 2/a.jpg")), "jpeg");
    EXPECT_EQ(contents(path("out/Photos 2/.hidden")), "dot");
    EXPECT_EQ(contents(path("out/Photos 2/sub/-rf")), "dash");
    // A link is followed; one that loops back stays a link.
    EXPECT_EQ(contents(path("out/Photos 2/link")), "jpeg");
    EXPECT_EQ(QFileInfo(path("out/Photos 2/sub/loop")).symLinkTarget(), path("out/Photos 2"));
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
    EXPECT_TRUE(error->description().contains(path("nothing")))
        << error->description().toStdString();
    EXPECT_TRUE(
        QDir(path("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ArchiveServiceTest, HostileOrDamagedArchivesFailAndLeaveNothingBehind)
{
    QDir().mkpath(path("outside"));
    struct Case {
        const char* name;
        QList<CraftedEntry> entries;
        // The reason the user is shown.
        const char* reason;
    };
    const QByteArray absolute = QFile::encodeName(path("outside/absolute.txt"));
    const QByteArray outside = QFile::encodeName(path("outside"));
    const QList<Case> cases = {
        {"dotdot",
         {{"ok.txt", "fine"}, {"../outside/escaped.txt", "bad"}},
         "would leave the folder: ../outside/escaped.txt"},
        {"absolute", {{absolute.constData(), "bad"}}, "would leave the folder"},
        {"through-link",
         {{"link", nullptr, outside.constData()}, {"link/through.txt", "bad"}},
         "link/through.txt"},
    };
    for (const Case& c : cases) {
        const QString archive = path(QString("%1.zip").arg(c.name));
        writeZip(archive, c.entries);
        const auto error = errorOf(ArchiveService::expand(url(archive)));
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domainName(), "Tessaplume.Unzip");
        EXPECT_TRUE(error->description().contains(c.reason)) << error->description().toStdString();
        EXPECT_FALSE(error->description().contains("ditto"));
        EXPECT_FALSE(QFileInfo::exists(path(c.name))) << c.name;
        EXPECT_TRUE(QDir(path("outside")).isEmpty()) << c.name;
    }

    TestSupport::writeFile(path("Archive.zip"), "PK\x03\x04 this is not really a zip");
    QDir().mkpath(path("Archive"));
    TestSupport::writeFile(path("Archive/keep.txt"), "mine");
    const auto damaged = errorOf(ArchiveService::expand(url(path("Archive.zip"))));
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->description().contains("damaged")) << damaged->description().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("Archive 2")));
    EXPECT_EQ(contents(path("Archive/keep.txt")), "mine");
}

namespace {

// A zip of `count` files of `size` zero bytes each, compressed as well as deflate can.
void writeBomb(const QString& path, int count, qint64 size, int mode = 0644)
{
    struct archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    ASSERT_EQ(archive_write_open_filename(zip, QFile::encodeName(path).constData()), ARCHIVE_OK);
    const QByteArray block(1 << 20, '\0');
    for (int i = 0; i < count; ++i) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, QString("f%1").arg(i).toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, mode);
        archive_entry_set_size(entry, size);
        archive_write_header(zip, entry);
        for (qint64 written = 0; written < size; written += block.size())
            archive_write_data(zip, block.constData(),
                               size_t(std::min<qint64>(block.size(), size - written)));
        archive_entry_free(entry);
    }
    archive_write_close(zip);
    archive_write_free(zip);
}

} // namespace

TEST_F(ArchiveServiceTest, ExpansionsStopAtTheirLimitsAndRemoveWhatTheyWrote)
{
    // The entry limit is shown with a small one: the check is the same at any count.
    struct Case {
        const char* name;
        int count;
        qint64 size;
        qsizetype maximumEntries;
        const char* reason;
    };
    const Case cases[] = {
        {"too-many", 21, 0, 20, "more than 20 items"},
        {"too-dense", 1, ArchiveService::kRatioFreeBytes + (8 << 20),
         ArchiveService::kMaximumEntries, "times its size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = path(QString("%1.zip").arg(c.name));
        writeBomb(archive, c.count, c.size);
        const auto error = errorOf(ArchiveService::expand(url(archive), false, c.maximumEntries));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->description().contains(c.reason)) << error->description().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(c.name)));
    }
    // Exactly at the limit is still fine.
    writeBomb(path("just-enough.zip"), 20, 0);
    resultOf(ArchiveService::expand(url(path("just-enough.zip")), false, 20));
    EXPECT_TRUE(QFileInfo::exists(path("just-enough/f19")));
}

TEST_F(ArchiveServiceTest, ADenseButLegitimateArchiveSaysWhichLimitItReachedAndMayGoOn)
{
    // A large log compresses far beyond the ratio a disk-filling archive is caught by.
    const qint64 size = ArchiveService::kRatioFreeBytes + (8 << 20);
    writeBomb(path("server.log.zip"), 1, size);
    const auto error = errorOf(ArchiveService::expand(url(path("server.log.zip"))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->limit(), ArchiveError::Limit::compressionRatio);
    EXPECT_TRUE(error->description().contains(
        QString("more than %1 times its size").arg(ArchiveService::kMaximumCompressionRatio)))
        << error->description().toStdString();
    EXPECT_EQ(error->acceptableExpandedBytes(), std::optional<qint64>(size));
    EXPECT_FALSE(QFileInfo::exists(path("server.log")));

    const QUrl folder = resultOf(ArchiveService::expand(url(path("server.log.zip")), true));
    EXPECT_EQ(QFileInfo(folder.toLocalFile() + "/f0").size(), size);
}

TEST_F(ArchiveServiceTest, ExpandedItemsNeverKeepPermissionsTheUserMaskWithholds)
{
    const mode_t mask = ::umask(022);
    writeBomb(path("open.zip"), 1, 3, 0777);
    const QUrl folder = resultOf(ArchiveService::expand(url(path("open.zip"))));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path("open/f0")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755);
    EXPECT_EQ(folder, url(path("open")));
}

TEST_F(ArchiveServiceTest, OnlyAFolderOfTheArchivesOwnNameHoldingEveryEntryIsExpandedOnce)
{
    struct Case {
        const char* archive;
        QList<CraftedEntry> entries;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"Recipes.zip",
         {{"Recipes/soup.txt", "s"}, {"Recipes/cakes/tart.txt", "t"}},
         {"Recipes/soup.txt", "Recipes/cakes/tart.txt"}},
        {"Notes.zip", {{"Other/a.txt", "a"}}, {"Notes/Other/a.txt"}},
        {"Mixed.zip", {{"Mixed/a.txt", "a"}, {"b.txt", "b"}}, {"Mixed/Mixed/a.txt", "Mixed/b.txt"}},
        {"Flat.zip", {{"a.txt", "a"}}, {"Flat/a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        writeZip(path(c.archive), c.entries);
        resultOf(ArchiveService::expand(url(path(c.archive))));
        for (const QString& expected : c.expected)
            EXPECT_TRUE(QFileInfo::exists(path(expected))) << expected.toStdString();
    }
    // The destination keeps its unique-name rule: a second expansion goes to "Recipes 2".
    EXPECT_EQ(resultOf(ArchiveService::expand(url(path("Recipes.zip")))), url(path("Recipes 2")));
    EXPECT_TRUE(QFileInfo::exists(path("Recipes 2/cakes/tart.txt")));
}

namespace {

// The contents of the file at `path`, opened by its bytes.
QByteArray bytesAt(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<unreadable>";
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, count);
    ::close(fd);
    return bytes;
}

// Every item below `root` by its path relative to it, as bytes: a file's contents, or a mark for
// a folder. Names are read as the file system stores them.
QMap<QByteArray, QByteArray> treeOf(const QByteArray& root, const QByteArray& prefix = {})
{
    QMap<QByteArray, QByteArray> tree;
    for (const QByteArray& name : DirectoryEntries::names(root)) {
        const QByteArray path = DirectoryEntries::join(root, name);
        const QByteArray relative = prefix.isEmpty() ? name : prefix + '/' + name;
        struct stat info {};
        ::lstat(path.constData(), &info);
        if (S_ISDIR(info.st_mode)) {
            tree.insert(relative, "<folder>");
            tree.insert(treeOf(path, relative));
        } else {
            tree.insert(relative, bytesAt(path));
        }
    }
    return tree;
}

QMap<QByteArray, QByteArray> treeOf(const QString& root)
{
    return treeOf(QFile::encodeName(root));
}

QString describe(const QMap<QByteArray, QByteArray>& tree)
{
    QStringList lines;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        lines << QString::fromUtf8(it.key().toPercentEncoding("/")) + " = "
                     + QString::fromUtf8(it.value().left(20));
    return lines.join("; ");
}

// An item to make below a case's folder; no contents makes a folder.
struct TreeItem {
    QByteArray path;
    const char* contents = nullptr;
};

void makeTree(const QString& root, const QList<TreeItem>& items)
{
    for (const TreeItem& item : items) {
        QDir().mkpath(root);
        // Parent folders by their bytes too: their names need not be text either.
        QByteArray path = QFile::encodeName(root);
        const QList<QByteArray> components = item.path.split('/');
        for (qsizetype i = 0; i + 1 < components.size(); ++i) {
            path += '/' + components[i];
            ::mkdir(path.constData(), 0755);
        }
        path += '/' + components.last();
        if (!item.contents) {
            ASSERT_EQ(::mkdir(path.constData(), 0755), 0) << item.path.constData();
            continue;
        }
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << item.path.constData();
        ASSERT_EQ(::write(fd, item.contents, qstrlen(item.contents)),
                  ssize_t(qstrlen(item.contents)));
        ::close(fd);
    }
}

} // namespace

TEST_F(ArchiveServiceTest, ItemsRoundTripThroughTheAppAndUnzipByteForByte)
{
    struct Case {
        const char* label;
        QList<TreeItem> items;
        QStringList sources;
        // Whether the app expands the archive's one folder of its own name without nesting it.
        bool stripsOwnFolder = false;
    };
    const QList<Case> cases = {
        {"file-named-like-the-stem", {{"notes", "the notes"}}, {"notes"}},
        {"leading-dash", {{"-rf", "not an option"}}, {"-rf"}},
        {"folder-named-like-the-stem",
         {{"Photos/a.jpg", "jpeg"}, {"Photos/sub/-rf", "dash"}, {"Photos/empty"}},
         {"Photos"},
         true},
        {"several-entries",
         {{"one.txt", "1"}, {"two/three.txt", "3"}, {"notes", "n"}},
         {"one.txt", "two", "notes"}},
        {"file-with-an-extension", {{"doc.txt", "d"}}, {"doc.txt"}},
        {"names-that-are-not-utf8",
         {{"Legacy/caf\xe9.txt", "latin-1"}, {"Legacy/dir\xe9\x80/inner", "i"}, {"Legacy/ok", "o"}},
         {"Legacy"},
         true},
        // A backslash is an ordinary character of a Linux name, not a separator.
        {"backslashes",
         {{"a\\b.txt", "a-b"},
          {"dir\\x/in\\side", "inside"},
          {"\\leading", "l"},
          {"..\\up", "not up"}},
         {"a\\b.txt", "dir\\x", "\\leading", "..\\up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString source = path(QString("src/%1").arg(c.label));
        makeTree(source, c.items);
        QList<QUrl> sources;
        for (const QString& name : c.sources)
            sources << url(source + '/' + name);
        const QString zips = path(QString("zips/%1").arg(c.label));
        QDir().mkpath(zips);
        const QUrl archive = resultOf(ArchiveService::compress(sources, url(zips)));
        ASSERT_FALSE(archive.isEmpty());

        const QString expected = c.stripsOwnFolder ? source + '/' + c.sources.first() : source;
        const QUrl folder = resultOf(ArchiveService::expand(archive));
        EXPECT_EQ(treeOf(folder.toLocalFile()), treeOf(expected))
            << describe(treeOf(folder.toLocalFile())).toStdString();

        const QString unzipped = path(QString("unzipped/%1").arg(c.label));
        QDir().mkpath(unzipped);
        QProcess unzip;
        unzip.start("unzip", {"-q", archive.toLocalFile(), "-d", unzipped});
        ASSERT_TRUE(unzip.waitForFinished(30000)) << "unzip could not run";
        EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
        EXPECT_EQ(treeOf(unzipped), treeOf(source)) << describe(treeOf(unzipped)).toStdString();
    }
}

TEST_F(ArchiveServiceTest, EntryNamesThatAreNotUtf8KeepTheirBytes)
{
    // Archivers of other systems store names in their own code page and leave the UTF-8 mark off;
    // written under the plain "C" character type, these entries carry it neither.
    const locale_t plain = ::newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    const locale_t previous = ::uselocale(plain);
    writeZip(path("legacy.zip"), {{"caf\xe9.txt", "latin-1"},
                                  {"dir\xe9\x80/inner\xff.txt", "inner"},
                                  {"plain.txt", "plain"}});
    ::uselocale(previous);
    ::freelocale(plain);

    const QUrl folder = resultOf(ArchiveService::expand(url(path("legacy.zip"))));
    const QMap<QByteArray, QByteArray> expected = {{"caf\xe9.txt", "latin-1"},
                                                   {"dir\xe9\x80", "<folder>"},
                                                   {"dir\xe9\x80/inner\xff.txt", "inner"},
                                                   {"plain.txt", "plain"}};
    EXPECT_EQ(treeOf(folder.toLocalFile()), expected)
        << describe(treeOf(folder.toLocalFile())).toStdString();
}

TEST_F(ArchiveServiceTest, EntriesOfTheSameNameAreAllKeptOrFailTheExpansionByBothNames)
{
    struct Case {
        const char* label;
        QList<CraftedEntry> entries;
        QMap<QByteArray, QByteArray> expected;
    };
    const QList<Case> kept = {
        {"files",
         {{"a.txt", "first"}, {"a.txt", "second"}, {"./a.txt", "third"}, {"a (2).txt", "own"}},
         {{"a.txt", "first"},
          {"a (2).txt", "second"},
          {"a (3).txt", "third"},
          {"a (2) (2).txt", "own"}}},
        {"in-a-folder",
         {{"d/notes", "one"}, {"d//notes", "two"}},
         {{"d", "<folder>"}, {"d/notes", "one"}, {"d/notes (2)", "two"}}},
        {"link-then-file",
         {{"l", nullptr, "target"}, {"l", "data"}},
         {{"l", "<unreadable>"}, {"l (2)", "data"}}},
    };
    for (const Case& c : kept) {
        SCOPED_TRACE(c.label);
        const QString archive = path(QString("%1.zip").arg(c.label));
        writeZip(archive, c.entries);
        const QUrl folder = resultOf(ArchiveService::expand(url(archive)));
        EXPECT_EQ(treeOf(folder.toLocalFile()), c.expected)
            << describe(treeOf(folder.toLocalFile())).toStdString();
    }
    EXPECT_EQ(QFileInfo(path("link-then-file/l")).symLinkTarget(), path("link-then-file/target"));

    // A file and a folder cannot both have the name: neither is dropped for the other.
    const QList<Case> clashing = {
        {"file-then-folder", {{"n", "file"}, {"n/inner", "x"}}, {}},
        {"folder-then-file", {{"n/inner", "x"}, {"n", "file"}}, {}},
    };
    for (const Case& c : clashing) {
        SCOPED_TRACE(c.label);
        const QString archive = path(QString("%1.zip").arg(c.label));
        writeZip(archive, c.entries);
        const auto error = errorOf(ArchiveService::expand(url(archive)));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->description().contains("\"n\"")
                    && error->description().contains("\"n/inner\""))
            << error->description().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(c.label)));
    }
}

namespace {

// Marks every entry of the zip at `path` as made on MS-DOS or Windows: the host byte of "version
// made by" in each central directory record.
void markAsMadeOnWindows(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    int marked = 0;
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0;
         at = bytes.indexOf("PK\x01\x02", at + 4)) {
        bytes[at + 5] = 0;
        ++marked;
    }
    ASSERT_GT(marked, 0);
    file.seek(0);
    file.write(bytes);
}

} // namespace

TEST_F(ArchiveServiceTest, BackslashesSeparateFoldersOnlyInArchivesMadeOnWindows)
{
    writeZip(path("windows.zip"), {{"docs\\report.txt", "r"}, {"docs\\sub\\deep.txt", "d"},
                                   {"top.txt", "t"}});
    markAsMadeOnWindows(path("windows.zip"));
    const QUrl folder = resultOf(ArchiveService::expand(url(path("windows.zip"))));
    const QMap<QByteArray, QByteArray> expected = {{"docs", "<folder>"},
                                                   {"docs/report.txt", "r"},
                                                   {"docs/sub", "<folder>"},
                                                   {"docs/sub/deep.txt", "d"},
                                                   {"top.txt", "t"}};
    EXPECT_EQ(treeOf(folder.toLocalFile()), expected)
        << describe(treeOf(folder.toLocalFile())).toStdString();

    // From Linux, a file whose name ends in a backslash, which the library reads as a folder
    // without data, fails by its name rather than coming out empty.
    writeZip(path("trailing.zip"), {{"notes\\", "n"}});
    const auto trailing = errorOf(ArchiveService::expand(url(path("trailing.zip"))));
    ASSERT_TRUE(trailing);
    EXPECT_TRUE(trailing->description().contains("\"notes\\\""))
        << trailing->description().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("trailing")));

    QDir().mkpath(path("outside"));
    writeZip(path("escape.zip"), {{"..\\outside\\escaped.txt", "bad"}});
    markAsMadeOnWindows(path("escape.zip"));
    const auto error = errorOf(ArchiveService::expand(url(path("escape.zip"))));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->description().contains("would leave the folder"))
        << error->description().toStdString();
    EXPECT_TRUE(QDir(path("outside")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("escape")));
}

namespace {

// Bytes that deflate cannot shrink, the same on every run.
QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    return bytes;
}

} // namespace

TEST_F(ArchiveServiceTest, LargeAndIncompressibleFilesRoundTripThroughTheAppAndUnzip)
{
    // Files of several pieces (each deflated on its own), one that deflate cannot shrink, and
    // one exactly a piece long.
    QByteArray text;
    for (int line = 0; text.size() < 3 * ZipWriter::kPieceSize + 17; ++line)
        text += "line " + QByteArray::number(line * 7919 % 100003) + " of a long log\n";
    TestSupport::writeFile(path("src/Data/log.txt"), text);
    TestSupport::writeFile(path("src/Data/noise.bin"), noise(2 * ZipWriter::kPieceSize + 5, 1));
    TestSupport::writeFile(path("src/Data/small-noise.bin"), noise(1000, 2));
    TestSupport::writeFile(path("src/Data/one-piece.bin"), noise(ZipWriter::kPieceSize, 3));
    TestSupport::writeFile(path("src/Data/empty"));
    QDir().mkpath(path("zips"));
    const QUrl archive = resultOf(ArchiveService::compress({url(path("src/Data"))}, url(path("zips"))));

    const QUrl folder = resultOf(ArchiveService::expand(archive));
    EXPECT_EQ(treeOf(folder.toLocalFile()), treeOf(path("src/Data")));
    QProcess unzip;
    unzip.start("unzip", {"-q", archive.toLocalFile(), "-d", path("unzipped")});
    ASSERT_TRUE(unzip.waitForFinished(30000)) << "unzip could not run";
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    EXPECT_EQ(treeOf(path("unzipped")), treeOf(path("src")));
}

TEST_F(ArchiveServiceTest, AFullDiskNamesTheArchiveAndTheSystemsReason)
{
    // Always here: the writer on a device that is always full.
    {
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0) << "no /dev/full";
        struct stat info {};
        ::fstat(full, &info);
        try {
            ZipWriter zip(full, "/somewhere/Photos.zip");
            zip.addFolder("Photos", info);
            zip.finish();
            ADD_FAILURE() << "a full device took the archive";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.code(), ENOSPC);
            EXPECT_TRUE(error.description().contains(
                "cannot write the archive /somewhere/Photos.zip: No space left on device"))
                << error.description().toStdString();
        }
        ::close(full);
    }

    // Through the service, onto a small file system of the test's own where the machine lets it
    // mount one.
    TestSupport::writeFile(path("src/noise.bin"), noise(3 << 20, 4));
    QDir().mkpath(path("small"));
    const QByteArray small = QFile::encodeName(path("small"));
    if (::mount("tmpfs", small.constData(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << std::strerror(errno)
                     << "); the full device above stands in for it";
    }
    const auto unmount = qScopeGuard([&] { ::umount2(small.constData(), MNT_DETACH); });
    const auto error =
        errorOf(ArchiveService::compress({url(path("src/noise.bin"))}, url(path("small"))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ENOSPC);
    EXPECT_TRUE(error->description().contains(path("small/noise.zip") + ": No space left on device"))
        << error->description().toStdString();
    EXPECT_FALSE(error->description().contains("src/noise.bin"));
    EXPECT_TRUE(QDir(path("small")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ArchiveServiceTest, AnArchiveOfAnotherFormatIsRefusedWithTheLibrarysReason)
{
    struct archive* tar = archive_write_new();
    archive_write_set_format_pax_restricted(tar);
    ASSERT_EQ(archive_write_open_filename(tar, QFile::encodeName(path("old.zip")).constData()),
              ARCHIVE_OK);
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "a.txt");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, 1);
    archive_write_header(tar, entry);
    archive_write_data(tar, "a", 1);
    archive_entry_free(entry);
    archive_write_close(tar);
    archive_write_free(tar);

    const auto error = errorOf(ArchiveService::expand(url(path("old.zip"))));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->description().contains("Unrecognized archive format"))
        << error->description().toStdString();
    EXPECT_FALSE(error->description().contains("multibyte")) << error->description().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("old")));
}

TEST_F(ArchiveServiceTest, AnItemThatCannotBeStoredFailsTheCompressionByItsName)
{
    TestSupport::writeFile(path("Folder/file.txt"), "f");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("Folder/pipe")).constData(), 0600), 0);
    const auto error = errorOf(ArchiveService::compress({url(path("Folder"))}, url(path(""))));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->description().contains(path("Folder/pipe")))
        << error->description().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("Folder.zip")));
    EXPECT_TRUE(hiddenLeftovers("").isEmpty());
}
