#include "Domain/Models/FileSystemError.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/TrashDirectorySizes.h"
#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FreedesktopTrashTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir->path() + u'/' + relative; }

    std::unique_ptr<QTemporaryDir> m_dir = TestSupport::makeScratchDir();
    FreedesktopTrash m_trash{path(QStringLiteral("Trash"))};
};

TEST_F(FreedesktopTrashTest, WritesTheInfoFileAndMovesTheItemIntoFiles)
{
    const QString original = path("my folder/50% done.txt");
    TestSupport::writeFile(original, "work");

    const QString trashed = m_trash.trash(original);

    EXPECT_EQ(trashed, path("Trash/files/50% done.txt"));
    EXPECT_EQ(readAll(trashed), "work");
    EXPECT_FALSE(QFileInfo::exists(original));
    const QList<QByteArray> lines = readAll(path("Trash/info/50% done.txt.trashinfo")).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[Trash Info]");
    EXPECT_EQ(lines[1], "Path=" + QFile::encodeName(original).toPercentEncoding("/"));
    EXPECT_TRUE(lines[1].contains("my%20folder/50%25%20done.txt"));
    EXPECT_TRUE(lines[2].startsWith("DeletionDate="));
    EXPECT_TRUE(
        QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), Qt::ISODate).isValid());
    EXPECT_EQ(QFileInfo(path("Trash/files")).permissions() & 0x0077, 0);
}

TEST_F(FreedesktopTrashTest, ItemsOfTheSameNameGetNumberedNamesBeforeTheExtension)
{
    TestSupport::writeFile(path("a/notes.txt"), "first");
    TestSupport::writeFile(path("b/notes.txt"), "second");
    TestSupport::writeFile(path("c/notes.txt"), "third");

    EXPECT_EQ(m_trash.trash(path("a/notes.txt")), path("Trash/files/notes.txt"));
    EXPECT_EQ(m_trash.trash(path("b/notes.txt")), path("Trash/files/notes.2.txt"));
    EXPECT_EQ(m_trash.trash(path("c/notes.txt")), path("Trash/files/notes.3.txt"));
    EXPECT_EQ(readAll(path("Trash/files/notes.2.txt")), "second");
    EXPECT_TRUE(QFileInfo::exists(path("Trash/info/notes.3.txt.trashinfo")));
}

TEST_F(FreedesktopTrashTest, AFailedTrashLeavesNoInfoFile)
{
    try {
        m_trash.trash(path("missing.txt"));
        FAIL() << "trashed a missing item";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorCase(), FileSystemError::Case::notFound);
    }
    EXPECT_TRUE(QDir(path("Trash/info")).isEmpty() || !QFileInfo::exists(path("Trash/info")));
}

TEST_F(FreedesktopTrashTest, TrashesALinkAsItself)
{
    TestSupport::writeFile(path("target.txt"), "target");
    ASSERT_TRUE(QFile::link(path("target.txt"), path("link")));

    const QString trashed = m_trash.trash(path("link"));

    EXPECT_TRUE(QFileInfo(trashed).isSymLink());
    EXPECT_EQ(readAll(path("target.txt")), "target");
}

TEST_F(FreedesktopTrashTest, RestoreNeverReplacesAndKeepsTheItemInTheTrashOnFailure)
{
    TestSupport::writeFile(path("doc.txt"), "old");
    const QString trashed = m_trash.trash(path("doc.txt"));
    TestSupport::writeFile(path("doc.txt"), "new");

    EXPECT_THROW(m_trash.restore(trashed, path("doc.txt")), FileSystemError);
    EXPECT_EQ(readAll(path("doc.txt")), "new");
    EXPECT_EQ(readAll(trashed), "old");
    EXPECT_TRUE(QFileInfo::exists(path("Trash/info/doc.txt.trashinfo")));

    m_trash.restore(trashed, path("doc-restored.txt"));
    EXPECT_EQ(readAll(path("doc-restored.txt")), "old");
    EXPECT_FALSE(QFileInfo::exists(path("Trash/info/doc.txt.trashinfo")));
}

TEST_F(FreedesktopTrashTest, ItemsWithTheLongestNamesGoToTheTrashUnderShortenedNames)
{
    const QStringList names = {QString(251, 'a') + ".txt", QString(127, QChar(0xE9)) + "a"};
    for (const QString& name : names) {
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        // Twice: the second one needs a numbered name as well.
        for (int round = 0; round < 2; ++round) {
            TestSupport::writeFile(path("long/" + name), "long");
            const QString trashed = m_trash.trash(path("long/" + name));
            const QString trashedName = QFileInfo(trashed).fileName();
            EXPECT_EQ(readAll(trashed), "long");
            EXPECT_TRUE(name.startsWith(trashedName.section('.', 0, 0)));
            EXPECT_TRUE(QFileInfo::exists(path("Trash/info/" + trashedName + ".trashinfo")));
            EXPECT_FALSE(QFileInfo::exists(path("long/" + name)));
        }
    }
}

TEST_F(FreedesktopTrashTest, InfoFilesBelongOnlyToItemsInARealTrash)
{
    const QString uid = QString::number(::getuid());
    struct Case {
        QString item;
        std::optional<QString> info;
    };
    const Case cases[] = {
        {path("Trash/files/x.txt"), path("Trash/info/x.txt.trashinfo")},
        {path("Trash/x.txt"), std::nullopt},
        // A user's own folders shaped like a Trash, inside a volume or at its top.
        {path("project/files/x.txt"), std::nullopt},
        {path(".Trash-" + uid + "/files/x.txt"), std::nullopt},
        {path(".Trash/" + uid + "/files/x.txt"), std::nullopt},
    };
    for (const Case& c : cases) {
        QDir().mkpath(QFileInfo(c.item).path());
        QDir().mkpath(QFileInfo(c.item).path() + "/../info");
        EXPECT_EQ(m_trash.infoFileFor(c.item), c.info) << c.item.toStdString();
    }
    // The root folder is the top of a mount: its per-user Trash is a real one.
    EXPECT_TRUE(m_trash.isTrashFolder("/.Trash-" + uid));
    EXPECT_FALSE(m_trash.isTrashFolder("/home/.Trash-" + uid));
}

TEST_F(FreedesktopTrashTest, UndoingAMoveOutOfAFolderShapedLikeATrashLeavesItsInfoAlone)
{
    TestSupport::writeFile(path("project/files/report.txt"), "report");
    TestSupport::writeFile(path("project/info/report.txt.trashinfo"), "the user's own file");
    FileSystemRepository repository{FreedesktopTrash(path("Trash"))};
    repository
        .move(QUrl::fromLocalFile(path("project/files/report.txt")),
              QUrl::fromLocalFile(path("report.txt")))
        .waitForFinished();
    EXPECT_EQ(readAll(path("report.txt")), "report");
    EXPECT_EQ(readAll(path("project/info/report.txt.trashinfo")), "the user's own file");
}

} // namespace

namespace {

TEST_F(FreedesktopTrashTest, AVolumeTrashIsAPrivateFolderOfThisUserAndNeverALink)
{
    const QString uid = QString::number(::getuid());
    QDir().mkpath(path("plain"));
    EXPECT_EQ(FreedesktopTrash::volumeTrashFolder(path("plain")), path("plain/.Trash-" + uid));
    EXPECT_EQ(QFileInfo(path("plain/.Trash-" + uid)).permissions() & 0x0077, 0);

    QDir().mkpath(path("shared/.Trash"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("shared/.Trash")).constData(), 01777), 0);
    EXPECT_EQ(FreedesktopTrash::volumeTrashFolder(path("shared")), path("shared/.Trash/" + uid));

    QDir().mkpath(path("unsticky/.Trash"));
    EXPECT_EQ(FreedesktopTrash::volumeTrashFolder(path("unsticky")),
              path("unsticky/.Trash-" + uid));

    QDir().mkpath(path("linked"));
    QDir().mkpath(path("elsewhere"));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("linked/.Trash-" + uid)));
    EXPECT_EQ(FreedesktopTrash::volumeTrashFolder(path("linked")), QString());
}

} // namespace

// A trashed folder is entered in "directorysizes" with its disk usage (as `du -B1` counts it),
// its record's time and its percent-encoded name; files are not; leaving the Trash removes it.
TEST_F(FreedesktopTrashTest, TrashedFoldersAreEnteredInDirectorySizesUntilTheyLeave)
{
    const QByteArray folder = QFile::encodeName(path("fold")) + "\xE9r";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_TRUE(ByteNames::writeRaw(folder + "/inner", QByteArray(10000, 'x')));
    TestSupport::writeFile(path("plain.txt"), "file");
    // A pattern, since a command line of text cannot name the folder.
    QProcess du;
    du.setWorkingDirectory(m_dir->path());
    du.start("sh", {"-c", "du -sB1 fold?r"});
    ASSERT_TRUE(du.waitForFinished(20000));
    const QByteArray expectedSize = du.readAllStandardOutput().split('\t').value(0);

    const QString trashed = m_trash.trash(FileNameBytes::toText(folder));
    m_trash.trash(path("plain.txt"));
    const QByteArray sizes = QFile::encodeName(path("Trash/directorysizes"));
    const QList<TrashDirectorySizes::Entry> entries =
        TrashDirectorySizes::parse(ByteNames::readRaw(sizes));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(QByteArray::number(entries[0].size), expectedSize);
    EXPECT_EQ(entries[0].name, "fold\xE9r");
    EXPECT_TRUE(ByteNames::readRaw(sizes).endsWith(" fold%E9r\n"));
    struct stat record {};
    ASSERT_EQ(::stat(QFile::encodeName(path("Trash/info/")) + "fold\xE9r.trashinfo", &record), 0);
    EXPECT_EQ(entries[0].modified, qint64(record.st_mtim.tv_sec));

    m_trash.restore(trashed, FileNameBytes::toText(folder));
    EXPECT_FALSE(ByteNames::existsRaw(sizes));
    const QString again = m_trash.trash(FileNameBytes::toText(folder));
    ASSERT_EQ(TrashDirectorySizes::parse(ByteNames::readRaw(sizes)).size(), 1);
    ByteNames::removeTree(FileNameBytes::fromText(again));
    m_trash.removeRecords(again);
    EXPECT_FALSE(ByteNames::existsRaw(sizes));
}
