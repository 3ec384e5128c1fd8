/*
 * Reads items from a real scratch folder through `FileItemReader` and compares the resulting
 * `FileItem` with what was put on the disk. The fixture makes a new folder for each test and turns
 * relative names into paths and URLs; helpers store tags and Finder info as extended attributes,
 * so tests that use them first check that the file system accepts these. The tests go from plain
 * metadata to tags, icons, links, a mount that stops answering, and launchers.
 */
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/FileSystem/LauncherEntry.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/PropertyList.h"

#include "Domain/Models/StandardTag.h"
#include "Support/SilentMount.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString tagsName = QString::fromLatin1(ExtendedAttributes::userTagsName);
const QString finderInfoName = QString::fromLatin1(ExtendedAttributes::finderInfoName);

// A real folder tree in a disk-backed scratch folder.
class FileItemReaderTest : public ::testing::Test {
protected:
    // The scratch folder lives as long as `m_dir`, which the fixture owns; `m_root` is only its
    // path, so it must not be used after `m_dir` is gone.
    void SetUp() override
    {
        m_dir = TestSupport::makeScratchDir();
        m_root = m_dir->path();
    }

    QString path(const QString& relative) const { return m_root + u'/' + relative; }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    bool requireXattrs() { return TestSupport::supportsUserXattrs(m_root); }

    // Stores the entries as a binary property list holding an array of strings. An entry is a tag
    // name, optionally followed by a line break and a colour number, as in "Red\n6".
    void writeTags(const QString& relative, const QStringList& entries)
    {
        ExtendedAttributes::set(path(relative), tagsName,
                                PropertyList::encodeBinary(entries).value());
    }

    void writeFinderInfo(const QString& relative, bool customIcon)
    {
        // The custom icon flag is bit 0x04 of byte 8 in a 32-byte block. All other bytes stay
        // zero, so the flag is the only thing the block says.
        QByteArray info(32, '\0');
        info[8] = customIcon ? char(0x04) : char(0);
        ExtendedAttributes::set(path(relative), finderInfoName, info);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

// This has to be a macro: `GTEST_SKIP` returns from the function it stands in, so inside a helper
// it would end the helper and let the test run on. Use it before the first attribute is written.
#define REQUIRE_XATTRS()                                                                           \
    if (!requireXattrs())                                                                          \
    GTEST_SKIP() << "the scratch file system takes no user extended attributes"

} // namespace

TEST_F(FileItemReaderTest, PlainFileAndFolder)
{
    // PNG bytes under a text name: the type comes from the name, the content is never read.
    TestSupport::writeFile(path("notes.txt"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    // The first entry is the access time and the second the modification time. The 250'000'000
    // nanoseconds are 250 ms, so the expected modification time is 1'700'000'000'250 ms; a reader
    // that kept whole seconds would fail here. The times are set after the write, which would
    // otherwise replace them.
    const timespec times[2] = {{1'600'000'000, 0}, {1'700'000'000, 250'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path("notes.txt")).constData(), times, 0), 0);
    ASSERT_TRUE(QDir(m_root).mkdir(QStringLiteral("Folder")));

    const FileItem file = FileItemReader::read(url("notes.txt"), false);
    EXPECT_EQ(file.url(), url("notes.txt"));
    EXPECT_EQ(file.id(), file.url());
    EXPECT_EQ(file.name, QStringLiteral("notes.txt"));
    EXPECT_FALSE(file.isDirectory);
    EXPECT_EQ(file.size, 8);
    EXPECT_EQ(file.accessDate, QDateTime::fromSecsSinceEpoch(1'600'000'000, QTimeZone::utc()));
    EXPECT_EQ(file.modificationDate,
              QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, QTimeZone::utc()));
    EXPECT_TRUE(file.addedDate.has_value());
    EXPECT_EQ(file.contentType, QStringLiteral("text/plain"));
    EXPECT_TRUE(file.tagNames().isEmpty());
    EXPECT_FALSE(file.isAlias);
    EXPECT_FALSE(file.aliasTargetIsDirectory().has_value());
    EXPECT_FALSE(file.downloadingStatusRaw().has_value());

    const FileItem folder = FileItemReader::read(url("Folder"), false);
    EXPECT_TRUE(folder.isDirectory);
    // A folder has no size at all rather than a size of 0, so callers can tell it from an empty
    // file.
    EXPECT_EQ(folder.size, std::nullopt);
    EXPECT_EQ(folder.contentType, QStringLiteral("inode/directory"));
    EXPECT_TRUE(folder.modificationDate.has_value());

    // Two reads of an unchanged file must compare equal, although the second read fills a separate
    // item.
    EXPECT_EQ(FileItemReader::read(url("notes.txt"), false), file); // nothing changed
}

TEST_F(FileItemReaderTest, MissingItemYieldsAnEmptyItem)
{
    const FileItem item = FileItemReader::read(url("gone.txt"), false);
    EXPECT_EQ(item.url(), url("gone.txt"));
    EXPECT_EQ(item.name, QStringLiteral("gone.txt"));
    EXPECT_FALSE(item.isDirectory);
    // A missing file is not reported as an error: the URL and the name taken from it remain, and
    // each optional fact is left unset.
    EXPECT_FALSE(item.size || item.modificationDate || item.creationDate || item.accessDate
                 || item.addedDate || item.contentType);
    EXPECT_TRUE(item.tagNames().isEmpty());
    EXPECT_FALSE(item.isAlias);
}

TEST_F(FileItemReaderTest, TagsFromTheAttribute)
{
    REQUIRE_XATTRS();
    TestSupport::writeFile(path("a.txt"));
    // The entries cover the forms a colour can take. "Work" has no colour and gives 0; "Blue\n0"
    // and "Rot\n2" carry numbers that the standard names override, giving 4 and 6; "Plans\n +3 \n"
    // gives 3 despite the blanks, the sign and the trailing line break; "Old\n-1" keeps -1.
    writeTags("a.txt", {"Work", "Blue\n0", "Rot\n2", "Plans\n +3 \n", "Old\n-1", "Red\n6"});
    // The position in this list is the colour index, so "Rot" at position 6 maps to 6. The English
    // "Blue" is still recognised while these names are set.
    StandardTag::setLocalizedNames(
        {"Keine", "Grau", "Gr\u00fcn", "Lila", "Blau", "Gelb", "Rot", "Orange"});
    const FileItem item = FileItemReader::read(url("a.txt"), false);
    // The names are shared by the whole process, so they are reset before other tests run. The
    // checks below come after the reset, so the colours must have been settled while the item was
    // read.
    StandardTag::setLocalizedNames({});
    EXPECT_EQ(item.tagNames(), (QStringList{"Work", "Blue", "Rot", "Plans", "Old", "Red"}));
    EXPECT_EQ(item.tagColorIndices(), (QList<int>{0, 4, 6, 3, -1, 6}));
    // Only real colours remain here: 0 (Work) and -1 (Old) drop out of 0, 4, 6, 3, -1, 6.
    // Duplicates stay, so 6 appears twice.
    EXPECT_EQ(item.coloredTagIndices(), (QList<int>{4, 6, 3, 6}));
    EXPECT_FALSE(item.hasCustomIcon());

    // `tagEntries` gives the stored number, not the one derived from a standard name: "Rot" keeps
    // its 2 here, while the item above reports 6.
    const QList<FileItem::TagEntry> stored = FileItemReader::tagEntries(url("a.txt"));
    ASSERT_EQ(stored.size(), 6);
    EXPECT_EQ(stored[2], (FileItem::TagEntry{QStringLiteral("Rot"), 2})); // as written

    // A tag change makes the item unequal to the one read before.
    writeTags("a.txt", {"Work"});
    EXPECT_NE(FileItemReader::read(url("a.txt"), false), item);
}

TEST_F(FileItemReaderTest, DamagedTagAttributesGiveNoTags)
{
    REQUIRE_XATTRS();
    TestSupport::writeFile(path("a.txt"));
    // In turn: an array with a number among its strings, a dictionary, a bare string, a property
    // list header with no valid body, and an empty value. The first shows that one wrong element
    // discards the whole list, including the valid "Red\n6" before it.
    const QByteArray values[] = {
        PropertyList::encodeBinary(QVariantList{QStringLiteral("Red\n6"), 6}).value(),
        PropertyList::encodeBinary(QVariantMap{{"Red", 6}}).value(),
        PropertyList::encodeBinary(QVariant(QStringLiteral("Red"))).value(),
        QByteArray("bplist00garbage"),
        QByteArray(),
    };
    for (const QByteArray& value : values) {
        ExtendedAttributes::set(path("a.txt"), tagsName, value);
        EXPECT_TRUE(FileItemReader::tagEntries(url("a.txt")).isEmpty())
            << value.toHex().constData();
        EXPECT_TRUE(FileItemReader::read(url("a.txt"), false).tagColorIndices().isEmpty());
    }
}

TEST_F(FileItemReaderTest, CustomIconOnlyForColouredFolders)
{
    REQUIRE_XATTRS();
    struct Case {
        const char* name;
        bool folder;
        QStringList tags;
        bool iconBit;
        bool expected;
    };
    // The item reports a custom icon only when three things meet: it is a folder, it has a
    // coloured tag and the icon bit is set. Each later row takes away one of these, and "Work"
    // shows that a tag without a colour is not enough.
    const Case cases[] = {
        {"coloured-folder", true, {"Red\n6"}, true, true},
        {"coloured-folder-no-bit", true, {"Red\n6"}, false, false},
        {"plain-tag-folder", true, {"Work"}, true, false},
        {"untagged-folder", true, {}, true, false},
        {"coloured-file", false, {"Red\n6"}, true, false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        if (c.folder)
            ASSERT_TRUE(QDir(m_root).mkdir(name));
        else
            TestSupport::writeFile(path(name));
        if (!c.tags.isEmpty())
            writeTags(name, c.tags);
        writeFinderInfo(name, c.iconBit);
        EXPECT_EQ(FileItemReader::read(url(name), false).hasCustomIcon(), c.expected) << c.name;
        // `readHasCustomIcon` answers for the bit alone, so it is compared with `iconBit` and not
        // with `expected`. For "coloured-file" it is true while the item itself says false.
        EXPECT_EQ(FileItemReader::readHasCustomIcon(url(name)), c.iconBit) << c.name;
    }
    // A short Finder info cannot hold the flag.
    ExtendedAttributes::set(path("coloured-folder"), finderInfoName, QByteArray(9, '\x04'));
    // Nine bytes do include byte 8, with the flag bit set, yet the answer is false: the length is
    // checked as well as the bit.
    EXPECT_FALSE(FileItemReader::readHasCustomIcon(url("coloured-folder")));
}

// A synchronised item is on the disk under its own name: Linux's cloud clients keep no
// placeholders.
TEST_F(FileItemReaderTest, CloudItemsAreCurrentUnderTheirOwnNames)
{
    for (const char* name : {".report.pdf.icloud", "ready.pdf"})
        TestSupport::writeFile(path(QString::fromUtf8(name)));
    for (const char* name : {".report.pdf.icloud", "ready.pdf"}) {
        // The second argument decides whether a download status is filled in: with true it is
        // "current", and with false, checked below for the same file, it is absent.
        const FileItem item = FileItemReader::read(url(name), true);
        EXPECT_EQ(item.name, QString::fromUtf8(name));
        EXPECT_EQ(item.downloadingStatusRaw(), FileItem::downloadingStatusCurrent());
        EXPECT_FALSE(item.isCloudOnly());
        EXPECT_FALSE(FileItemReader::read(url(name), false).downloadingStatusRaw().has_value());
    }
}

TEST_F(FileItemReaderTest, SymbolicLinksAreAliasesListedAsThemselves)
{
    ASSERT_TRUE(QDir(m_root).mkpath(QStringLiteral("Target/Inner")));
    TestSupport::writeFile(path("file.txt"), "12345");
    ASSERT_TRUE(QFile::link(path("Target"), path("to-folder")));
    ASSERT_TRUE(QFile::link(path("file.txt"), path("to-file")));
    ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling")));
    // A symbolic link can be made before its target exists, so the two links can point at each
    // other and form a loop that never resolves.
    ASSERT_TRUE(QFile::link(path("loop-b"), path("loop-a")));
    ASSERT_TRUE(QFile::link(path("loop-a"), path("loop-b")));

    // The expected path is made canonical because the scratch folder may itself be reached through
    // a link, and the reader reports the fully resolved target.
    const QString canonicalTarget = QFileInfo(path("Target")).canonicalFilePath();
    const FileItem folderLink = FileItemReader::read(url("to-folder"), false);
    EXPECT_TRUE(folderLink.isAlias);
    // The link is not a directory even though its content type says folder. Code that must know
    // what the link opens has to ask `aliasTargetIsDirectory`.
    EXPECT_FALSE(folderLink.isDirectory);
    EXPECT_EQ(folderLink.name, QStringLiteral("to-folder"));
    // Listed as the folder it opens: a folder's kind and no byte size of its own.
    EXPECT_EQ(folderLink.contentType, QStringLiteral("inode/directory"));
    EXPECT_FALSE(folderLink.size.has_value());
    EXPECT_EQ(folderLink.aliasTargetIsDirectory(), true);
    EXPECT_EQ(folderLink.resolvedAliasTargetPath(), canonicalTarget);

    const FileItem fileLink = FileItemReader::read(url("to-file"), false);
    EXPECT_EQ(fileLink.aliasTargetIsDirectory(), false);
    // The size of a link to a file is the byte length of the path text it holds, not the 5 bytes
    // of "file.txt".
    EXPECT_EQ(fileLink.size, QFileInfo(path("to-file")).symLinkTarget().toUtf8().size());

    // A link with a missing target and a link in a loop give the same result: still an alias, but
    // with no answer about the target. An unset value means "not known", which differs from the
    // false that a link to a file gives.
    for (const char* broken : {"dangling", "loop-a"}) {
        const FileItem item = FileItemReader::read(url(QString::fromUtf8(broken)), false);
        EXPECT_TRUE(item.isAlias) << broken;
        EXPECT_FALSE(item.aliasTargetIsDirectory().has_value()) << broken;
        EXPECT_FALSE(item.resolvedAliasTargetPath().has_value()) << broken;
    }
    EXPECT_FALSE(FileItemReader::read(url("file.txt"), false).isAlias);
}

// A link into a mount that may stop answering, written whole or relative to its folder: the
// folder it opens while the mount answers; once the mount is silent, a link whose target is not
// known, read without waiting on the mount (a stat there would never return).
TEST_F(FileItemReaderTest, LinksIntoASilentMountAreReadWithoutTheirTarget)
{
    // The mount must answer at first, since the test reads each link once before and once after
    // `silence`.
    SilentMount mount(path("mnt"));
    ASSERT_TRUE(mount.mounted());
    ASSERT_TRUE(QDir(m_root).mkpath(QStringLiteral("home")));
    // A local link to the mount, which a link's text can pass through unseen.
    ASSERT_EQ(::symlink("../mnt", QFile::encodeName(path("home/mount")).constData()), 0);
    // Each link with the text it holds.
    const QList<std::pair<QString, QByteArray>> texts{
        {QStringLiteral("home/whole"), QFile::encodeName(mount.sub())},
        {QStringLiteral("home/relative"), QByteArrayLiteral("../mnt/sub")},
        {QStringLiteral("home/through a local link"), QByteArrayLiteral("mount/sub")}};
    // Taken while the mount still answers; resolving this path after `silence` could block the
    // test itself.
    const QString canonicalTarget = QFileInfo(mount.sub()).canonicalFilePath();
    for (const auto& [link, text] : texts) {
        ASSERT_EQ(::symlink(text.constData(), QFile::encodeName(path(link)).constData()), 0);
        const FileItem item = FileItemReader::read(url(link), false);
        EXPECT_TRUE(item.isAlias) << link.toStdString();
        EXPECT_EQ(item.aliasTargetIsDirectory(), std::optional<bool>(true)) << link.toStdString();
        EXPECT_EQ(item.resolvedAliasTargetPath(), std::optional<QString>(canonicalTarget))
            << link.toStdString();
        EXPECT_EQ(item.contentType, QStringLiteral("inode/directory")) << link.toStdString();
    }

    mount.silence();
    // The links made in the first loop are read again unchanged, so any difference comes from the
    // mount alone.
    for (const auto& [link, text] : texts) {
        const FileItem item = FileItemReader::read(url(link), false);
        EXPECT_TRUE(item.isAlias) << link.toStdString();
        EXPECT_FALSE(item.isDirectory) << link.toStdString();
        EXPECT_FALSE(item.aliasTargetIsDirectory().has_value()) << link.toStdString();
        EXPECT_FALSE(item.resolvedAliasTargetPath().has_value()) << link.toStdString();
        // Without a known target the item falls back to describing the link itself: the symlink
        // type and the length of its text, for example 10 bytes for "../mnt/sub".
        EXPECT_EQ(item.contentType, QStringLiteral("inode/symlink")) << link.toStdString();
        EXPECT_EQ(item.size, std::optional<qint64>(text.size())) << link.toStdString();
    }
}

// The suffix is matched without regard to case, and the item must be a real folder: a plain file,
// a link to a bundle and a missing path are all refused despite their ".app" names.
TEST_F(FileItemReaderTest, ApplicationBundlesByFolderName)
{
    ASSERT_TRUE(QDir(m_root).mkdir(QStringLiteral("Editor.APP")));
    TestSupport::writeFile(path("tool.app"));
    ASSERT_TRUE(QFile::link(path("Editor.APP"), path("link.app")));
    EXPECT_TRUE(FileItemReader::isApplicationBundle(url("Editor.APP")));
    EXPECT_TRUE(FileItemReader::read(url("Editor.APP"), false).isApplicationBundle());
    EXPECT_FALSE(FileItemReader::isApplicationBundle(url("tool.app")));
    EXPECT_FALSE(FileItemReader::isApplicationBundle(url("link.app"))); // the link is no folder
    EXPECT_FALSE(FileItemReader::isApplicationBundle(url("missing.app")));
}

// A launcher is read for its Name and Icon: a file named "*.desktop" or a link to one, never
// another file, one too large for a launcher, or one the caller skips. An icon file the views
// could not open without waiting (a FIFO) is no icon.
TEST_F(FileItemReaderTest, LaunchersNameThemselves)
{
    TestSupport::writeFile(path("icon.png"), "picture");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0644), 0);
    // The icon is written as an absolute path, so the expected appearance can be compared with
    // `path("icon.png")` directly.
    const auto entry = [this](const char* icon) {
        return "[Desktop Entry]\nType=Application\nName=Tool\nIcon=" + QFile::encodeName(path(icon))
               + '\n';
    };
    TestSupport::writeFile(path("tool.desktop"), entry("icon.png"));
    TestSupport::writeFile(path("piped.desktop"), entry("pipe.png"));
    TestSupport::writeFile(path("notes.txt"), entry("icon.png"));
    // The comment value alone is `sizeLimit` bytes long, so with the valid entry before it the
    // file is over the limit. Name and Icon come first, yet nothing is taken from them.
    TestSupport::writeFile(path("big.desktop"),
                           entry("icon.png") + "Comment="
                               + QByteArray(LauncherEntry::sizeLimit, 'x') + '\n');
    ASSERT_TRUE(QFile::link(path("tool.desktop"), path("link.desktop")));

    const LauncherAppearance tool{QStringLiteral("Tool"), path("icon.png")};
    EXPECT_EQ(FileItemReader::read(url("tool.desktop"), false).launcher(), tool);
    const FileItem link = FileItemReader::read(url("link.desktop"), false);
    EXPECT_TRUE(link.isAlias);
    EXPECT_EQ(link.launcher(), tool);
    // Only the icon is dropped: the launcher keeps its name and has an empty icon path.
    EXPECT_EQ(FileItemReader::read(url("piped.desktop"), false).launcher(),
              (LauncherAppearance{QStringLiteral("Tool"), QString()}));
    for (const char* other : {"notes.txt", "big.desktop"})
        EXPECT_FALSE(FileItemReader::read(url(QString::fromUtf8(other)), false).launcher())
            << other;
    // The same file gave a launcher above, so the missing one here is due to the `skip` argument
    // alone.
    EXPECT_FALSE(
        FileItemReader::read(url("tool.desktop"), false, FileItemReader::Launchers::skip)
            .launcher());
}
