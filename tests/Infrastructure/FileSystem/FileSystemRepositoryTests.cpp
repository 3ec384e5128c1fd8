#include "Domain/Models/FileSystemError.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestSupport::writeFile;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList namesOf(const QList<FileItem>& items)
{
    QStringList names;
    for (const FileItem& item : items)
        names << item.name;
    names.sort();
    return names;
}

// The case of the FileSystemError a future fails with; fails the test for anything else.
template <typename Result> FileSystemError::Case failureOf(QFuture<Result> future)
{
    try {
        future.waitForFinished();
        ADD_FAILURE() << "the operation succeeded";
    } catch (const FileSystemError& error) {
        return error.errorCase();
    }
    return FileSystemError::Case::other;
}

class FileSystemRepositoryTest : public ::testing::Test {
protected:
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }
    QString path(const QString& relative) const { return m_dir->path() + u'/' + relative; }

    std::unique_ptr<QTemporaryDir> m_dir = TestSupport::makeScratchDir();
    FileSystemRepository m_repository{FreedesktopTrash(path(QStringLiteral("trash")))};
};

TEST_F(FileSystemRepositoryTest, ListsTheDirectChildrenOnly)
{
    QDir().mkpath(path("folder/sub/deeper"));
    writeFile(path("folder/a.txt"), "abc");
    writeFile(path("folder/sub/inner.txt"));

    const QList<FileItem> items = m_repository.contents(url("folder"), false).result();

    EXPECT_EQ(namesOf(items), (QStringList{"a.txt", "sub"}));
    const auto file = std::find_if(items.begin(), items.end(),
                                   [](const FileItem& item) { return item.name == "a.txt"; });
    ASSERT_NE(file, items.end());
    EXPECT_EQ(file->size, 3);
    EXPECT_EQ(file->url(), url("folder/a.txt"));
    EXPECT_TRUE(m_repository.contents(url("folder/sub/deeper"), true).result().isEmpty());
}

TEST_F(FileSystemRepositoryTest, ListingAFileOrAMissingFolderFails)
{
    writeFile(path("plain.txt"));
    EXPECT_EQ(failureOf(m_repository.contents(url("plain.txt"), false)),
              FileSystemError::Case::notAFolder);
    EXPECT_EQ(failureOf(m_repository.contents(url("missing"), false)),
              FileSystemError::Case::notFound);
}

TEST_F(FileSystemRepositoryTest, HiddenItemsAreDotFilesAndTheNamesTheFolderListsAsHidden)
{
    writeFile(path("folder/.profile"));
    writeFile(path("folder/shown.txt"));
    writeFile(path("folder/listed.txt"));
    writeFile(path("folder/.hidden"), "listed.txt\n\nnot-there\n");

    EXPECT_EQ(namesOf(m_repository.contents(url("folder"), false).result()),
              QStringList{"shown.txt"});
    EXPECT_EQ(namesOf(m_repository.contents(url("folder"), true).result()),
              (QStringList{".hidden", ".profile", "listed.txt", "shown.txt"}));
}

TEST_F(FileSystemRepositoryTest, ALargeFolderListsEveryChildOnce)
{
    QStringList expected;
    for (int index = 0; index < 1500; ++index) {
        const QString name = QStringLiteral("file-%1").arg(index, 4, 10, QLatin1Char('0'));
        QFile file(path("big/" + name));
        QDir().mkpath(path("big"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        expected << name;
    }
    EXPECT_EQ(namesOf(m_repository.contents(url("big"), false).result()), expected);
}

TEST_F(FileSystemRepositoryTest, CreatesFoldersAndEmptyFilesWithoutReplacingAnything)
{
    m_repository.createDirectory(url("new")).waitForFinished();
    EXPECT_TRUE(QFileInfo(path("new")).isDir());
    EXPECT_EQ(failureOf(m_repository.createDirectory(url("new"))),
              FileSystemError::Case::alreadyExists);
    EXPECT_EQ(failureOf(m_repository.createDirectory(url("missing/child"))),
              FileSystemError::Case::notFound);
    EXPECT_FALSE(QFileInfo::exists(path("missing")));

    m_repository.createFile(url("new/empty.txt")).waitForFinished();
    EXPECT_EQ(QFileInfo(path("new/empty.txt")).size(), 0);
    writeFile(path("kept.txt"), "contents");
    EXPECT_EQ(failureOf(m_repository.createFile(url("kept.txt"))),
              FileSystemError::Case::alreadyExists);
    EXPECT_EQ(readAll(path("kept.txt")), "contents");
}

TEST_F(FileSystemRepositoryTest, RenameReturnsTheNewURL)
{
    writeFile(path("old.txt"), "x");
    EXPECT_EQ(m_repository.rename(url("old.txt"), " new name.txt").result(), url(" new name.txt"));
    EXPECT_EQ(readAll(path(" new name.txt")), "x");
    EXPECT_FALSE(QFileInfo::exists(path("old.txt")));
}

TEST_F(FileSystemRepositoryTest, RenameRefusesNamesThatLeaveTheFolderAndNeverReplaces)
{
    writeFile(path("folder/item.txt"), "item");
    writeFile(path("folder/other.txt"), "other");
    writeFile(path("outside.txt"), "outside");
    struct Case {
        QString name;
        FileSystemError::Case expected;
    };
    const Case cases[] = {
        {"", FileSystemError::Case::invalidName},
        {".", FileSystemError::Case::invalidName},
        {"..", FileSystemError::Case::invalidName},
        {"../outside.txt", FileSystemError::Case::invalidName},
        {"sub/item.txt", FileSystemError::Case::invalidName},
        {QStringLiteral("a") + QChar(u'\0') + "b", FileSystemError::Case::invalidName},
        {"other.txt", FileSystemError::Case::alreadyExists},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(failureOf(m_repository.rename(url("folder/item.txt"), testCase.name)),
                  testCase.expected)
            << testCase.name.toStdString();
    }
    EXPECT_EQ(readAll(path("folder/item.txt")), "item");
    EXPECT_EQ(readAll(path("folder/other.txt")), "other");
    EXPECT_EQ(readAll(path("outside.txt")), "outside");
}

TEST_F(FileSystemRepositoryTest, MoveFailsWhenTheDestinationExists)
{
    writeFile(path("a.txt"), "a");
    writeFile(path("b.txt"), "b");
    EXPECT_EQ(failureOf(m_repository.move(url("a.txt"), url("b.txt"))),
              FileSystemError::Case::alreadyExists);
    EXPECT_EQ(readAll(path("a.txt")), "a");
    EXPECT_EQ(readAll(path("b.txt")), "b");

    QDir().mkpath(path("folder"));
    m_repository.move(url("a.txt"), url("folder/a.txt")).waitForFinished();
    EXPECT_EQ(readAll(path("folder/a.txt")), "a");
}

TEST_F(FileSystemRepositoryTest, RemoveDeletesAFolderTreeWithoutFollowingLinks)
{
    writeFile(path("keep/precious.txt"), "precious");
    writeFile(path("doomed/a/b/c.txt"));
    writeFile(path("doomed/.dot"));
    ASSERT_TRUE(QFile::link(path("keep"), path("doomed/a/link-to-keep")));

    m_repository.removeItem(url("doomed")).waitForFinished();

    EXPECT_FALSE(QFileInfo::exists(path("doomed")));
    EXPECT_EQ(readAll(path("keep/precious.txt")), "precious");
    EXPECT_EQ(failureOf(m_repository.removeItem(url("doomed"))), FileSystemError::Case::notFound);
}

TEST_F(FileSystemRepositoryTest, TheTrashListsWhereItemsCameFromEvenBeforeAnythingWasTrashed)
{
    // An account that never trashed anything: the Trash opens, empty.
    const QList<FileItem> none = m_repository.contents(url("trash/files"), false).result();
    EXPECT_TRUE(none.isEmpty());
    for (const QString folder : {"trash", "trash/files", "trash/info"}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path(folder)).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700) << folder.toStdString();
    }

    writeFile(path("docs/a b.txt"), "a");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    FreedesktopTrash(path("trash")).trash(path("docs/a b.txt"));
    const QList<FileItem> items = m_repository.contents(url("trash/files"), false).result();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().trashOriginalPath(), path("docs/a b.txt"));
    ASSERT_TRUE(items.first().trashDeletionDate());
    EXPECT_GE(*items.first().trashDeletionDate(), before);
    EXPECT_LE(*items.first().trashDeletionDate(), QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(items.first().date(FileListColumn::dateDeleted), items.first().trashDeletionDate());

    // A folder shaped like a volume's Trash that is not one lists as an ordinary folder.
    const QString lookAlike = "project/.Trash-" + QString::number(::getuid());
    writeFile(path(lookAlike + "/files/x.txt"), "x");
    writeFile(path(lookAlike + "/info/x.txt.trashinfo"), "[Trash Info]\nPath=x.txt\n");
    const QList<FileItem> plain = m_repository.contents(url(lookAlike + "/files"), false).result();
    ASSERT_EQ(plain.size(), 1);
    EXPECT_FALSE(plain.first().trashOriginalPath());
}

TEST_F(FileSystemRepositoryTest, TrashedItemsComeBackWithAMove)
{
    writeFile(path("folder/report.txt"), "report");

    const std::optional<QUrl> trashed = m_repository.moveToTrash(url("folder/report.txt")).result();

    ASSERT_TRUE(trashed.has_value());
    EXPECT_FALSE(QFileInfo::exists(path("folder/report.txt")));
    EXPECT_EQ(readAll(trashed->toLocalFile()), "report");
    EXPECT_TRUE(QFileInfo::exists(path("trash/info/report.txt.trashinfo")));

    m_repository.move(*trashed, url("folder/report.txt")).waitForFinished();
    EXPECT_EQ(readAll(path("folder/report.txt")), "report");
    EXPECT_FALSE(QFileInfo::exists(path("trash/info/report.txt.trashinfo")));
}

TEST_F(FileSystemRepositoryTest, RemovingATrashedItemRemovesItsRecord)
{
    writeFile(path("folder/report.txt"), "report");
    const std::optional<QUrl> trashed = m_repository.moveToTrash(url("folder/report.txt")).result();
    ASSERT_TRUE(trashed.has_value());

    m_repository.removeItem(*trashed).waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(trashed->toLocalFile()));
    EXPECT_FALSE(QFileInfo::exists(path("trash/info/report.txt.trashinfo")));

    // A folder that only looks like a Trash keeps its files.
    writeFile(path("lookalike/files/notes.txt"), "notes");
    writeFile(path("lookalike/info/notes.txt.trashinfo"), "mine");
    m_repository.removeItem(url("lookalike/files/notes.txt")).waitForFinished();
    EXPECT_EQ(readAll(path("lookalike/info/notes.txt.trashinfo")), "mine");
}

TEST_F(FileSystemRepositoryTest, CopiesFilesAndLinksButNeverOverwrites)
{
    writeFile(path("source.txt"), "source");
    writeFile(path("taken.txt"), "taken");
    ASSERT_TRUE(QFile::link("source.txt", path("link")));

    m_repository.copy(url("source.txt"), url("copy.txt")).waitForFinished();
    m_repository.copy(url("link"), url("link-copy")).waitForFinished();

    EXPECT_EQ(readAll(path("copy.txt")), "source");
    EXPECT_EQ(QFileInfo(path("link-copy")).symLinkTarget(), path("source.txt"));
    EXPECT_EQ(failureOf(m_repository.copy(url("source.txt"), url("taken.txt"))),
              FileSystemError::Case::alreadyExists);
    EXPECT_EQ(readAll(path("taken.txt")), "taken");
}

TEST_F(FileSystemRepositoryTest, CreatesSymbolicLinks)
{
    QDir().mkpath(path("target"));
    m_repository.createSymbolicLink(url("link"), url("target")).waitForFinished();
    EXPECT_EQ(QFileInfo(path("link")).symLinkTarget(), path("target"));
    EXPECT_EQ(failureOf(m_repository.createSymbolicLink(url("link"), url("target"))),
              FileSystemError::Case::alreadyExists);
}

} // namespace

// Every name keeps its bytes from the listing through each operation: the listed item's text
// form reaches the very entry again, whatever the name holds.
TEST_F(FileSystemRepositoryTest, EveryNameKeepsItsBytesThroughListingAndEachOperation)
{
    const QByteArray root = ByteNames::bytes(m_dir->path());
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QByteArray folder = root + "/work";
        const QByteArray other = root + "/other";
        const QByteArray dirName = "dir " + name.bytes.left(251);
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        ASSERT_EQ(::mkdir(other.constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(folder + '/' + name.bytes, "file"));
        ASSERT_EQ(::mkdir((folder + '/' + dirName).constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(folder + '/' + dirName + "/inner", "inner"));

        const QList<FileItem> listed = m_repository.contents(url("work"), true).result();
        ASSERT_EQ(listed.size(), 2);
        const auto itemNamed = [&](const QByteArray& wanted) {
            for (const FileItem& item : listed) {
                if (ByteNames::bytes(item.name) == wanted)
                    return item;
            }
            ADD_FAILURE() << "not listed";
            return FileItem();
        };
        const FileItem file = itemNamed(name.bytes);
        EXPECT_EQ(file.size, 4);
        EXPECT_TRUE(file.modificationDate);
        EXPECT_FALSE(file.isDirectory);
        EXPECT_EQ(ByteNames::bytes(file.localPath()), folder + '/' + name.bytes);
        const FileItem dir = itemNamed(dirName);
        EXPECT_TRUE(dir.isDirectory);
        EXPECT_EQ(dir.contentType, "inode/directory");
        EXPECT_EQ(m_repository.contents(dir.url(), false).result().size(), 1);

        // Rename, copy, move and link write the names as given; the source's bytes reach it.
        const QByteArray renamed = "r" + name.bytes.left(254);
        const QUrl renamedUrl = m_repository.rename(file.url(), ByteNames::text(renamed)).result();
        EXPECT_EQ(ByteNames::readRaw(folder + '/' + renamed), "file");
        EXPECT_FALSE(ByteNames::existsRaw(folder + '/' + name.bytes));
        const QString copied = ByteNames::text(other + '/' + name.bytes);
        m_repository.copy(renamedUrl, QUrl::fromLocalFile(copied)).waitForFinished();
        EXPECT_EQ(ByteNames::readRaw(other + '/' + name.bytes), "file");
        m_repository.move(dir.url(), QUrl::fromLocalFile(ByteNames::text(other + '/' + dirName)))
            .waitForFinished();
        EXPECT_EQ(ByteNames::readRaw(other + '/' + dirName + "/inner"), "inner");
        m_repository
            .createSymbolicLink(QUrl::fromLocalFile(ByteNames::text(folder + "/link")),
                                QUrl::fromLocalFile(copied))
            .waitForFinished();
        EXPECT_EQ(ByteNames::readRaw(folder + "/link"), "file");

        // Trash and put back: the record names the bytes, the Trash lists where it came from.
        const std::optional<QUrl> trashed =
            m_repository.moveToTrash(QUrl::fromLocalFile(copied)).result();
        ASSERT_TRUE(trashed);
        EXPECT_FALSE(ByteNames::existsRaw(other + '/' + name.bytes));
        const QList<FileItem> inTrash = m_repository.contents(url("trash/files"), false).result();
        ASSERT_EQ(inTrash.size(), 1);
        EXPECT_EQ(inTrash.first().trashOriginalPath(), copied);
        EXPECT_TRUE(inTrash.first().trashDeletionDate());
        EXPECT_EQ(inTrash.first().size, 4);
        m_repository.move(inTrash.first().url(), QUrl::fromLocalFile(copied)).waitForFinished();
        EXPECT_EQ(ByteNames::readRaw(other + '/' + name.bytes), "file");
        EXPECT_TRUE(ByteNames::entries(ByteNames::bytes(path("trash/info"))).isEmpty());

        // Delete, a folder and a file.
        m_repository.removeItem(QUrl::fromLocalFile(ByteNames::text(other + '/' + dirName))).waitForFinished();
        m_repository.removeItem(QUrl::fromLocalFile(copied)).waitForFinished();
        EXPECT_TRUE(ByteNames::entries(other).isEmpty());
        m_repository.removeItem(url("work")).waitForFinished();
        m_repository.removeItem(url("other")).waitForFinished();
    }
}
