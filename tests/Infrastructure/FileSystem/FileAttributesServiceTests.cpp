#include "Infrastructure/FileSystem/FileAttributesError.h"
#include "Infrastructure/FileSystem/FileAttributesService.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/FileSystem/HiddenFileList.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/PropertyList.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

class FileAttributesServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        root = scratch->path();
    }

    void TearDown() override
    {
        // Locked items would outlive the scratch folder.
        for (const QString& path : lockedPaths)
            setInodeFlags(path, inodeFlags(path).value_or(0) & ~FS_IMMUTABLE_FL);
    }

    FileAttributes load(const QString& path)
    {
        return service.load(QUrl::fromLocalFile(path)).result();
    }

    void write(const FileAttributeToggle& toggle, const QString& path)
    {
        service.write(toggle, QUrl::fromLocalFile(path)).waitForFinished();
    }

    static FileAttributesError::Case failureOf(FileAttributesService& service,
                                               const FileAttributeToggle& toggle,
                                               const QString& path)
    {
        try {
            service.write(toggle, QUrl::fromLocalFile(path)).waitForFinished();
        } catch (const FileAttributesError& error) {
            return error.errorCase();
        }
        ADD_FAILURE() << "no error for " << path.toStdString();
        return FileAttributesError::Case::systemCall;
    }

    static mode_t modeOf(const QString& path)
    {
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    }

    static std::optional<int> inodeFlags(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        int flags = 0;
        const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok ? std::optional<int>(flags) : std::nullopt;
    }

    static bool setInodeFlags(const QString& path, int flags)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QString root;
    FileAttributesService service;
    QStringList lockedPaths;
};

} // namespace

TEST_F(FileAttributesServiceTest, ReadsFilesFoldersAndMissingItems)
{
    const QString file = root + QStringLiteral("/a.txt");
    TestSupport::writeFile(file, QByteArray(1234, 'a'));
    ::chmod(QFile::encodeName(file).constData(), 0640);

    const FileAttributes fileAttributes = load(file);
    EXPECT_FALSE(fileAttributes.isDirectory);
    EXPECT_EQ(fileAttributes.size, 1234);
    EXPECT_EQ(fileAttributes.posix.mode, 0640);
    EXPECT_TRUE(fileAttributes.posix.owner.write);
    EXPECT_FALSE(fileAttributes.posix.others.read);
    EXPECT_FALSE(fileAttributes.ownerName.isEmpty());
    EXPECT_FALSE(fileAttributes.groupName.isEmpty());
    EXPECT_TRUE(fileAttributes.modificationDate.has_value());
    EXPECT_FALSE(fileAttributes.isHidden);
    EXPECT_FALSE(fileAttributes.isLocked);
    EXPECT_FALSE(fileAttributes.contentCreationDate.has_value());

    const FileAttributes folder = load(root);
    EXPECT_TRUE(folder.isDirectory);
    EXPECT_EQ(folder.size, std::nullopt);

    const FileAttributes missing = load(root + QStringLiteral("/gone"));
    EXPECT_EQ(missing.ownerName, QString(QChar(0x2014)));
    EXPECT_EQ(missing.groupName, QString(QChar(0x2014)));
    EXPECT_EQ(missing.posix, POSIXPermissions{});
    EXPECT_FALSE(missing.isLocked);
    EXPECT_EQ(missing.size, std::nullopt);
}

TEST_F(FileAttributesServiceTest, UnknownOwnersShowTheirNumbers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file away needs the superuser";
    const QString file = root + QStringLiteral("/orphan");
    TestSupport::writeFile(file);
    ASSERT_EQ(::lchown(QFile::encodeName(file).constData(), 54321, 54322), 0);
    const FileAttributes attributes = load(file);
    EXPECT_EQ(attributes.ownerName, QStringLiteral("uid=54321"));
    EXPECT_EQ(attributes.groupName, QStringLiteral("gid=54322"));
}

TEST_F(FileAttributesServiceTest, PermissionEditsChangeOneBitAndKeepTheSpecialBits)
{
    const QString file = root + QStringLiteral("/tool");
    TestSupport::writeFile(file);
    struct Case {
        mode_t before;
        PermissionWho who;
        PermissionBit bit;
        bool value;
        mode_t after;
    } cases[] = {
        {04755, PermissionWho::others, PermissionBit::write, true, 04757},
        {02755, PermissionWho::group, PermissionBit::execute, false, 02745},
        {01777, PermissionWho::owner, PermissionBit::read, false, 01377},
        {0644, PermissionWho::owner, PermissionBit::read, true, 0644},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.before), 0);
        write(FileAttributeToggle::permission(c.who, c.bit, c.value), file);
        EXPECT_EQ(modeOf(file), c.after) << std::oct << c.before;
        EXPECT_EQ(load(file).posix.mode, c.after);
    }
}

TEST_F(FileAttributesServiceTest, SymbolicLinksAreNeverFollowedToChangeTheirTarget)
{
    const QString target = root + QStringLiteral("/target");
    const QString link = root + QStringLiteral("/link");
    TestSupport::writeFile(target);
    ::chmod(QFile::encodeName(target).constData(), 0644);
    ASSERT_TRUE(QFile::link(target, link));

    EXPECT_EQ(failureOf(service,
                        FileAttributeToggle::permission(PermissionWho::others, PermissionBit::write,
                                                        true),
                        link),
              FileAttributesError::Case::symbolicLink);
    EXPECT_EQ(failureOf(service, FileAttributeToggle::locked(true), link),
              FileAttributesError::Case::symbolicLink);
    EXPECT_EQ(modeOf(target), 0644u);
    EXPECT_FALSE(load(target).isLocked);

    // The snapshot of a link describes the link.
    const FileAttributes attributes = load(link);
    EXPECT_FALSE(attributes.isDirectory);
    EXPECT_EQ(attributes.size, target.toUtf8().size());
}

TEST_F(FileAttributesServiceTest, LockingSetsOnlyTheImmutableFlag)
{
    const QString file = root + QStringLiteral("/locked.txt");
    TestSupport::writeFile(file, "keep");
    const std::optional<int> initial = inodeFlags(file);
    if (!initial)
        GTEST_SKIP() << "this file system has no inode flags";
    if (::geteuid() != 0) {
        try {
            write(FileAttributeToggle::locked(true), file);
            FAIL() << "locking succeeded without the capability";
        } catch (const FileAttributesError& error) {
            EXPECT_EQ(error.errorNumber(), EPERM);
            EXPECT_FALSE(error.description().isEmpty());
        }
        return;
    }
    ASSERT_TRUE(setInodeFlags(file, *initial | FS_NOATIME_FL));
    lockedPaths << file;

    write(FileAttributeToggle::locked(true), file);
    EXPECT_TRUE(load(file).isLocked);
    EXPECT_EQ(inodeFlags(file).value_or(0) & (FS_IMMUTABLE_FL | FS_NOATIME_FL),
              FS_IMMUTABLE_FL | FS_NOATIME_FL);
    EXPECT_FALSE(QFile::remove(file));

    write(FileAttributeToggle::locked(false), file);
    EXPECT_FALSE(load(file).isLocked);
    EXPECT_EQ(inodeFlags(file).value_or(0) & (FS_IMMUTABLE_FL | FS_NOATIME_FL), FS_NOATIME_FL);
}

TEST_F(FileAttributesServiceTest, AHiddenListThatCannotBeReadIsLeftAsItIs)
{
    struct Case {
        const char* label;
        // Makes a ".hidden" at the path that exists but cannot be read.
        std::function<void(const QByteArray&)> make;
    };
    const Case cases[] = {
        {"a link that leads to itself",
         [](const QByteArray& list) { ASSERT_EQ(::symlink(".hidden", list.constData()), 0); }},
        {"a folder", [](const QByteArray& list) { ASSERT_EQ(::mkdir(list.constData(), 0700), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString folder = root + "/" + c.label;
        const QString item = folder + "/item";
        TestSupport::writeFile(item);
        const QByteArray list = QFile::encodeName(folder + "/.hidden");
        c.make(list);
        struct stat before {};
        ASSERT_EQ(::lstat(list.constData(), &before), 0);
        EXPECT_EQ(failureOf(service, FileAttributeToggle::hidden(true), item),
                  FileAttributesError::Case::hiddenListUnreadable);
        struct stat after {};
        ASSERT_EQ(::lstat(list.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    try {
        write(FileAttributeToggle::hidden(true), root + "/a folder/item");
    } catch (const FileAttributesError& error) {
        EXPECT_TRUE(error.description().contains(".hidden")) << error.description().toStdString();
    }
}

TEST_F(FileAttributesServiceTest, RewritingTheHiddenListKeepsNamesThatAreNotText)
{
    const QString item = root + "/item";
    TestSupport::writeFile(item);
    TestSupport::writeFile(root + "/.hidden", "caf\xe9\nother\n");
    write(FileAttributeToggle::hidden(true), item);
    QFile list(root + "/.hidden");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray("caf\xe9\nother\nitem\n"));
}

TEST_F(FileAttributesServiceTest, HidingWritesTheFoldersHiddenListAndKeepsOtherNames)
{
    const QString a = root + QStringLiteral("/a");
    const QString b = root + QStringLiteral("/b c");
    const QString dot = root + QStringLiteral("/.dot");
    TestSupport::writeFile(a);
    TestSupport::writeFile(b);
    TestSupport::writeFile(dot);
    TestSupport::writeFile(root + QStringLiteral("/.hidden"), "other\n");

    write(FileAttributeToggle::hidden(true), a);
    write(FileAttributeToggle::hidden(true), b);
    EXPECT_TRUE(load(a).isHidden);
    EXPECT_TRUE(load(b).isHidden);
    EXPECT_EQ(HiddenFileList::names(root),
              (QStringList{QStringLiteral("other"), QStringLiteral("a"), QStringLiteral("b c")}));

    write(FileAttributeToggle::hidden(false), a);
    EXPECT_FALSE(load(a).isHidden);
    EXPECT_EQ(HiddenFileList::names(root),
              (QStringList{QStringLiteral("other"), QStringLiteral("b c")}));

    EXPECT_TRUE(load(dot).isHidden);
    write(FileAttributeToggle::hidden(true), dot);
    EXPECT_EQ(failureOf(service, FileAttributeToggle::hidden(false), dot),
              FileAttributesError::Case::hiddenByName);

    write(FileAttributeToggle::hidden(false), b);
    TestSupport::writeFile(root + QStringLiteral("/.hidden"), "");
    write(FileAttributeToggle::hidden(true), a);
    write(FileAttributeToggle::hidden(false), a);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/.hidden")));
    // Only the list file itself was written: no stray temporary files.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden).size(), 3);

    EXPECT_EQ(failureOf(service, FileAttributeToggle::hidden(true), root + QStringLiteral("/gone")),
              FileAttributesError::Case::systemCall);
}

TEST_F(FileAttributesServiceTest, HiddenExtensionTagsAndCommentComeFromExtendedAttributes)
{
    if (!TestSupport::supportsUserXattrs(root))
        GTEST_SKIP() << "no user extended attributes here";
    const QString file = root + QStringLiteral("/photo.jpg");
    TestSupport::writeFile(file);
    QByteArray finderInfo(32, '\0');
    finderInfo[8] = 0x04; // custom icon, must survive
    ExtendedAttributes::set(file, QString::fromLatin1(ExtendedAttributes::finderInfoName),
                            finderInfo);

    write(FileAttributeToggle::hiddenExtension(true), file);
    EXPECT_TRUE(load(file).hasHiddenExtension);
    QByteArray stored =
        ExtendedAttributes::get(file, QString::fromLatin1(ExtendedAttributes::finderInfoName));
    EXPECT_EQ(stored[8], 0x04);
    EXPECT_EQ(stored[9], 0x10);
    write(FileAttributeToggle::hiddenExtension(false), file);
    EXPECT_FALSE(load(file).hasHiddenExtension);
    stored = ExtendedAttributes::get(file, QString::fromLatin1(ExtendedAttributes::finderInfoName));
    EXPECT_EQ(stored, finderInfo);

    ExtendedAttributes::set(
        file, QString::fromLatin1(ExtendedAttributes::userTagsName),
        *PropertyList::encodeBinary(QStringList{QStringLiteral("Red\n1"), QStringLiteral("Work")}));
    ExtendedAttributes::set(file, QString::fromLatin1(ExtendedAttributes::finderCommentName),
                            *PropertyList::encodeBinary(QVariant(QStringLiteral("note"))));
    FileAttributes attributes = load(file);
    EXPECT_EQ(attributes.tagNames, (QStringList{QStringLiteral("Red"), QStringLiteral("Work")}));
    EXPECT_EQ(attributes.tagColorIndices, (QList<int>{6, 0}));
    EXPECT_EQ(attributes.finderComment, QStringLiteral("note"));

    ExtendedAttributes::set(file, QString::fromLatin1(ExtendedAttributes::finderCommentName),
                            *PropertyList::encodeBinary(QVariant(QString())));
    EXPECT_EQ(load(file).finderComment, std::nullopt);
}

TEST_F(FileAttributesServiceTest, CommentsAndTagsAreWrittenWhereOtherLinuxToolsReadThem)
{
    if (!TestSupport::supportsUserXattrs(root))
        GTEST_SKIP() << "no user extended attributes here";
    const QString file = root + QStringLiteral("/report.txt");
    const QString link = root + QStringLiteral("/report-link");
    TestSupport::writeFile(file);
    ASSERT_TRUE(QFile::link(file, link));
    const auto raw = [&file](const char* name) {
        char value[256] = {};
        const ssize_t size =
            ::getxattr(QFile::encodeName(file).constData(), name, value, sizeof value);
        return size < 0 ? QByteArray() : QByteArray(value, size);
    };

    write(FileAttributeToggle::comment(QStringLiteral("Quarterly <b>draft</b>")), file);
    EXPECT_EQ(raw("user.xdg.comment"), QByteArray("Quarterly <b>draft</b>"));
    EXPECT_EQ(PropertyList::decodeString(ExtendedAttributes::get(
                  file, QString::fromLatin1(ExtendedAttributes::finderCommentName))),
              QStringLiteral("Quarterly <b>draft</b>"));
    EXPECT_EQ(load(file).finderComment, QStringLiteral("Quarterly <b>draft</b>"));

    // A tag another tool added is read beside the coloured list; writing keeps both forms.
    ASSERT_EQ(::setxattr(QFile::encodeName(file).constData(), "user.xdg.tags", "Project", 7, 0), 0);
    EXPECT_EQ(load(file).tagNames, QStringList{QStringLiteral("Project")});
    write(FileAttributeToggle::tags({QStringLiteral("Red"), QStringLiteral("Project")}), file);
    EXPECT_EQ(raw("user.xdg.tags"), QByteArray("Red,Project"));
    const FileAttributes tagged = load(file);
    EXPECT_EQ(tagged.tagNames, (QStringList{QStringLiteral("Red"), QStringLiteral("Project")}));
    EXPECT_EQ(tagged.tagColorIndices, (QList<int>{6, 0}));

    write(FileAttributeToggle::comment(QString()), file);
    write(FileAttributeToggle::tags({}), file);
    EXPECT_TRUE(raw("user.xdg.comment").isEmpty());
    EXPECT_TRUE(raw("user.xdg.tags").isEmpty());
    EXPECT_EQ(load(file).finderComment, std::nullopt);
    EXPECT_TRUE(load(file).tagNames.isEmpty());

    // Through a link nothing is written, to the link or its target.
    EXPECT_TRUE(load(link).isSymbolicLink);
    EXPECT_EQ(failureOf(service, FileAttributeToggle::comment(QStringLiteral("x")), link),
              FileAttributesError::Case::symbolicLink);
    EXPECT_EQ(failureOf(service, FileAttributeToggle::tags({QStringLiteral("x")}), link),
              FileAttributesError::Case::symbolicLink);
    EXPECT_TRUE(raw("user.xdg.comment").isEmpty());
}

// Tag lists other programs wrote read as they wrote them, in the inspector as in the listing,
// and a name holding a comma is refused rather than written as two.
TEST_F(FileAttributesServiceTest, OtherProgramsTagListsReadAsWrittenAndCommasAreRefused)
{
    if (!TestSupport::supportsUserXattrs(root))
        GTEST_SKIP() << "no user extended attributes here";
    struct Case {
        const char* label;
        QByteArray xdg;
        QStringList coloured;
        QStringList expected;
    };
    const Case cases[] = {
        {"a comma-separated list", "a,b, c", {}, {"a", "b", "c"}},
        {"spaces and empty pieces", " x ,, y ,", {}, {"x", "y"}},
        {"a lower-case colour beside the coloured one", "red,Work", {"Red\n6"}, {"Red", "Work"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString file = root + QStringLiteral("/tagged.txt");
        TestSupport::writeFile(file);
        const QByteArray bytes = QFile::encodeName(file);
        ASSERT_EQ(::setxattr(bytes.constData(), "user.xdg.tags", c.xdg.constData(),
                             size_t(c.xdg.size()), 0),
                  0);
        if (!c.coloured.isEmpty())
            ExtendedAttributes::set(file, QString::fromLatin1(ExtendedAttributes::userTagsName),
                                    *PropertyList::encodeBinary(c.coloured));
        EXPECT_EQ(load(file).tagNames, c.expected);
        EXPECT_EQ(FileItemReader::read(QUrl::fromLocalFile(file), false).tagNames(), c.expected);
        QFile::remove(file);
    }

    const QString file = root + QStringLiteral("/typed.txt");
    TestSupport::writeFile(file);
    EXPECT_EQ(failureOf(service, FileAttributeToggle::tags({"a,b", "c"}), file),
              FileAttributesError::Case::commaInTagName);
    EXPECT_TRUE(load(file).tagNames.isEmpty());
}
