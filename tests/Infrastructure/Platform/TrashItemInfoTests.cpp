#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/TrashEmptier.h"
#include "Infrastructure/Platform/TrashItemInfo.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(TrashItemInfo, OnlyThisUsersTrashFoldersAndTheirRecordedOrigins)
{
    const auto dir = TestSupport::makeScratchDir();
    const QString root = dir->path();
    const QString home = root + "/home/Trash";
    const QString uid = QString::number(::getuid());
    // Shaped like a volume's Trash, but not at the top of a mount: a folder unpacked from
    // someone's archive, say.
    const QString lookAlike = root + "/volume/.Trash-" + uid;
    const QString sharedLookAlike = root + "/shared/.Trash/" + uid;

    struct FolderCase {
        QString folder;
        bool isTrash;
    };
    const FolderCase folders[] = {
        {home + "/files", true},
        {home + "/files/", true},
        {"/.Trash-" + uid + "/files", true},
        {lookAlike + "/files", false},
        {sharedLookAlike + "/files", false},
        {root + "/volume/.Trash-" + uid + "9/files", false},
        {root + "/project/files", false},
        {home + "/info", false},
        {root + "/shared/.Trash/other/files", false},
    };
    for (const FolderCase& c : folders)
        EXPECT_EQ(TrashItemInfo::isTrashItemsFolder(c.folder, home), c.isTrash)
            << c.folder.toStdString();

    const auto record = [](const QString& trash, const QString& name, const QByteArray& info) {
        TestSupport::writeFile(trash + "/files/" + name, "x");
        TestSupport::writeFile(trash + "/info/" + name + ".trashinfo", info);
        return trash + "/files/" + name;
    };
    struct OriginCase {
        QString trashed;
        std::optional<QString> origin;
    };
    const OriginCase origins[] = {
        {record(home, "a b.txt", "[Trash Info]\nPath=/data/a%20b.txt\nDeletionDate=x\n"),
         QStringLiteral("/data/a b.txt")},
        // Relative paths of the home Trash start at the data folder that holds it.
        {record(home, "c.txt", "[Trash Info]\nPath=docs/c.txt\n"), root + "/home/docs/c.txt"},
        {record(home, "escape.txt", "[Trash Info]\nPath=../../etc/escape.txt\n"), std::nullopt},
        {record(lookAlike, "d.txt", "[Trash Info]\nPath=d.txt\n"), std::nullopt},
        {record(home, "other-group.txt", "[Other]\nPath=/x\n"), std::nullopt},
        {record(home, "empty.txt", "[Trash Info]\nPath=\n"), std::nullopt},
        {home + "/files/no-info.txt", std::nullopt},
        {root + "/project/files/e.txt", std::nullopt},
    };
    for (const OriginCase& c : origins)
        EXPECT_EQ(TrashItemInfo::originalPath(c.trashed, home), c.origin)
            << c.trashed.toStdString();
}

TEST(TrashItemInfo, ARecordedPathNeverLeavesItsTrashsTop)
{
    const QString top = "/media/u/stick";
    struct Case {
        QByteArray stored;
        bool absoluteAnywhere;
        std::optional<QString> resolved;
    };
    const Case cases[] = {
        {"docs/a%20b.txt", false, "/media/u/stick/docs/a b.txt"},
        {"a.txt", false, "/media/u/stick/a.txt"},
        {"../a.txt", false, std::nullopt},
        {"docs/../../a.txt", false, std::nullopt},
        {"docs%2F..%2F..%2Fa.txt", false, std::nullopt},
        {"/media/u/stick/a.txt", false, "/media/u/stick/a.txt"},
        {"/media/u/stick/../../../home/u/.profile", false, std::nullopt},
        {"/media/u/stickier/a.txt", false, std::nullopt},
        {"/home/u/.profile", false, std::nullopt},
        {"/home/u/notes.txt", true, "/home/u/notes.txt"},
        {"..", true, std::nullopt},
        {"", true, std::nullopt},
        {"a%00b", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrashItemInfo::resolvedPath(c.stored, top, c.absoluteAnywhere), c.resolved)
            << c.stored.constData();
}

TEST(TrashEmptier, RemovesItemsAndTheirRecordsWithoutFollowingLinks)
{
    const auto dir = TestSupport::makeScratchDir();
    const QString trash = dir->path() + "/Trash";
    const QString outside = dir->path() + "/outside";
    TestSupport::writeFile(outside + "/keep.txt", "k");
    TestSupport::writeFile(trash + "/files/folder/inner.txt", "i");
    TestSupport::writeFile(trash + "/info/folder.trashinfo", "[Trash Info]\nPath=/f\n");
    ASSERT_TRUE(QFile::link(outside, trash + "/files/link"));
    TestSupport::writeFile(trash + "/info/link.trashinfo", "[Trash Info]\nPath=/l\n");
    // A record whose item another program deleted alone.
    TestSupport::writeFile(trash + "/info/gone.txt.trashinfo", "[Trash Info]\nPath=/g\n");

    EXPECT_TRUE(TrashEmptier::empty(trash + "/files").isEmpty());
    const QDir::Filters everything =
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(trash + "/files").isEmpty(everything));
    EXPECT_TRUE(QDir(trash + "/info").isEmpty(everything));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
}

TEST(TrashEmptier, ReachesItemsWhoseNamesAreNotText)
{
    const auto dir = TestSupport::makeScratchDir();
    const QByteArray trash = QFile::encodeName(dir->path() + "/Trash");
    QDir().mkpath(dir->path() + "/Trash/files");
    QDir().mkpath(dir->path() + "/Trash/info");
    const auto make = [](const QByteArray& path, bool folder) {
        if (folder) {
            ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
            return;
        }
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    };
    make(trash + "/files/caf\xe9.txt", false);
    make(trash + "/info/caf\xe9.txt.trashinfo", false);
    make(trash + "/files/folder", true);
    make(trash + "/files/folder/inner\xe9\x80", false);
    make(trash + "/info/folder.trashinfo", false);

    EXPECT_TRUE(TrashEmptier::empty(QFile::decodeName(trash + "/files")).isEmpty());
    EXPECT_TRUE(DirectoryEntries::names(trash + "/files").isEmpty());
    EXPECT_TRUE(DirectoryEntries::names(trash + "/info").isEmpty());
}
