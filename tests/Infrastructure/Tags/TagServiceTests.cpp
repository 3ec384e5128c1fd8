/*
 * Tests reading and writing tags that live in two extended attributes of a file: a property list
 * whose entries are a name, optionally followed by a newline and a colour number, and a
 * comma-separated freedesktop list of names. The fixture sets German colour names, so that a
 * colour has to be recognized by its English and its local name. item() prepares a file,
 * TagService changes it, and stored() reads the raw entries back.
 */
#include "Domain/Models/FileItem.h"
#include "Domain/Models/StandardTag.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/PropertyList.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/Tags/TagService.h"
#include "Infrastructure/Tags/XdgTagsAttribute.h"
#include "Support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString tagsName = QString::fromLatin1(ExtendedAttributes::userTagsName);

class TagServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TestSupport::makeScratchDir();
        // The skip leaves SetUp before the names are replaced; TearDown still runs and loads the
        // usual ones.
        if (!TestSupport::supportsUserXattrs(m_dir->path()))
            GTEST_SKIP() << "the scratch file system takes no user extended attributes";
        // The position is the colour number: Grau is 1, Rot is 6, and 0 has no name. The names are
        // shared by the whole process, so TearDown has to restore them.
        StandardTag::setLocalizedNames(
            {"", "Grau", "Grün", "Lila", "Blau", "Gelb", "Rot", "Orange"});
    }
    void TearDown() override { StandardTag::loadLocalizedNames(); }

    QUrl item(const char* name, const QStringList* entries = nullptr)
    {
        const QString path = m_dir->filePath(QString::fromUtf8(name));
        TestSupport::writeFile(path, "x");
        // Without entries the file gets no tag attribute at all, which is a different start from
        // an empty list.
        if (entries)
            ExtendedAttributes::set(path, tagsName, *PropertyList::encodeBinary(*entries));
        return QUrl::fromLocalFile(path);
    }

    static QStringList stored(const QUrl& url)
    {
        // Use it only where the attribute can be decoded, as the result is dereferenced unchecked.
        // The damaged file below is compared by its raw bytes instead.
        return *PropertyList::decodeStringArray(
            ExtendedAttributes::get(url.toLocalFile(), tagsName));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    TagService service;
};

} // namespace

TEST_F(TagServiceTest, AddAndRemoveMatchColoursInEitherLanguageAndKeepOtherEntries)
{
    // Two entries stand for the same red, one in each language, while Project is a tag of another
    // name that carries a colour.
    const QStringList start{"Rot\n6", "Project\n3", "Red\n6"};
    const QUrl url = item("a.txt", &start);

    service.addTag({"Red"}, {url});
    EXPECT_EQ(stored(url), start) << "the system-language red tag is the same tag";

    service.addTag({"red"}, {url});
    EXPECT_EQ(stored(url), start) << "another program's lower-case red is the same tag";

    // Removal takes the first matching entry only; the untouched entries keep their text.
    service.removeTag({"red"}, {url});
    EXPECT_EQ(stored(url), QStringList({"Project\n3", "Red\n6"}));
    // "Rot\n6" is gone, but "Red\n6" is still there and answers for the same colour.
    EXPECT_TRUE(service.allHaveTag({"Rot"}, {url}));
    EXPECT_EQ(service.tagNames(url), QStringList({"Project", "Red"}));

    const QUrl empty = item("b.txt");
    // A colour asked for in English is written under its local name with its number, so Blue
    // becomes Blau and 4.
    service.addTag({"Blue"}, {empty});
    EXPECT_EQ(stored(empty), QStringList({"Blau\n4"}));
    service.removeTag({"Blau"}, {empty});
    EXPECT_EQ(stored(empty), QStringList());
    // With no files the answer is false, not the true that a check over an empty list would give.
    EXPECT_FALSE(service.allHaveTag({"Blue"}, {}));
}

TEST_F(TagServiceTest, FailuresAreCollectedAndUnreadableTagsAreNeverRewritten)
{
    const QUrl first = item("first.txt");
    const QUrl damaged = item("damaged.txt");
    // The damaged file stands between two good ones, so the tags found on the third show that work
    // goes on after a failure and the exception comes at the end.
    ExtendedAttributes::set(damaged.toLocalFile(), tagsName, "not a property list");
    const QUrl third = item("third.txt");
    try {
        service.addTag({"Green"}, {first, damaged, third});
        FAIL() << "expected a partial failure";
    } catch (const TagService::PartialFailure& failure) {
        ASSERT_EQ(failure.failures.size(), 1);
        EXPECT_EQ(failure.description(), "Failed for 1 item(s): damaged.txt");
    }
    EXPECT_EQ(stored(first), QStringList({"Grün\n2"}));
    EXPECT_EQ(stored(third), QStringList({"Grün\n2"}));
    EXPECT_EQ(ExtendedAttributes::get(damaged.toLocalFile(), tagsName), "not a property list");

    // The length is needed, or the text would end at the NUL. Such a name is refused before
    // anything is written, so the file keeps its earlier tag.
    const QStringList withNul{QString::fromUtf8("a\0b", 3)};
    EXPECT_THROW(service.setTagNames(withNul, first), TagService::EncodingError);
    EXPECT_EQ(stored(first), QStringList({"Grün\n2"}));
}

TEST_F(TagServiceTest, TagsTravelThroughTheFreedesktopAttributeBothWays)
{
    const QString xdgName = QString::fromLatin1(XdgTagsAttribute::name);
    const QUrl ours = item("ours.txt");
    service.addTag({"Red"}, {ours});
    service.addTag({"Project"}, {ours});
    // The freedesktop list has names only; the colour number stays in the property list.
    EXPECT_EQ(ExtendedAttributes::get(ours.toLocalFile(), xdgName), "Rot,Project");
    EXPECT_EQ(stored(ours), QStringList({"Rot\n6", "Project"}));

    // A file tagged by another Linux tool: names from the freedesktop list, colours by name.
    const QUrl theirs = item("theirs.txt");
    // Blanks around names and empty parts are dropped, and Blue is shown under its local name.
    ExtendedAttributes::set(theirs.toLocalFile(), xdgName, " Blue , work,,");
    EXPECT_EQ(service.tagNames(theirs), QStringList({"Blau", "work"}));
    EXPECT_TRUE(service.allHaveTag({"Blue"}, {theirs}));
    const QList<FileItem::TagEntry> listed = FileItemReader::tagEntries(theirs);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.first(), FileItem::TagEntry("Blau", 4));

    service.removeTag({"work"}, {theirs});
    // The file began with the freedesktop list alone. Changing it writes both forms, and the
    // property list gains the colour number.
    EXPECT_EQ(ExtendedAttributes::get(theirs.toLocalFile(), xdgName), "Blau");
    EXPECT_EQ(stored(theirs), QStringList({"Blau\n4"}));

    // A tag named in both forms is listed once.
    const QStringList start{"Red\n6"};
    const QUrl both = item("both.txt", &start);
    ExtendedAttributes::set(both.toLocalFile(), xdgName, "Red,extra");
    // The property list's entry comes first and keeps its own spelling; the other list adds only
    // the name not yet seen.
    EXPECT_EQ(service.tagNames(both), QStringList({"Red", "extra"}));
}
