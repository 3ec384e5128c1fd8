/*
 * Checks reading, writing, listing and removing extended attributes on a real file, along with the
 * errors and the handling of symbolic links. Callers use names without the user. prefix, which
 * systemName adds for the kernel, and a direct getxattr call confirms what was really stored.
 * Failures arrive as ExtendedAttributeError, which carries the system's error number.
 */
#include "Infrastructure/Platform/ExtendedAttributeError.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"

#include "Support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/xattr.h>

namespace {

class ExtendedAttributesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TestSupport::makeScratchDir();
        // A skip in SetUp also keeps the test body from running, so the tests need no check of
        // their own.
        if (!TestSupport::supportsUserXattrs(m_dir->path()))
            GTEST_SKIP() << "the scratch file system takes no user extended attributes";
        m_file = m_dir->filePath(QStringLiteral("item.txt"));
        TestSupport::writeFile(m_file, "content");
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

const QString tags = QString::fromLatin1(ExtendedAttributes::userTagsName);

} // namespace

// Needs no file, so it stays outside the fixture and runs even where attributes are unsupported.
TEST(ExtendedAttributeNames, LiveInTheUserNamespace)
{
    EXPECT_EQ(ExtendedAttributes::systemName(tags), "user.com.apple.metadata:_kMDItemUserTags");
}

TEST_F(ExtendedAttributesTest, SetGetSizeListRemove)
{
    // The length is given because the value starts with a zero byte, where a plain C string would
    // end: two bytes plus the five letters make 7.
    const QByteArray value("\x00\x01value", 7);
    ExtendedAttributes::set(m_file, tags, value);
    EXPECT_EQ(ExtendedAttributes::get(m_file, tags), value);
    EXPECT_EQ(ExtendedAttributes::size(m_file, tags), 7);
    // A limit equal to the value's size is enough.
    EXPECT_EQ(ExtendedAttributes::read(m_file, tags, 7), value);

    // Stored under the system name, visible to other programs.
    char raw[16] = {};
    // getxattr returns the number of bytes, so 7 shows that nothing was added or cut off.
    EXPECT_EQ(::getxattr(QFile::encodeName(m_file).constData(),
                         "user.com.apple.metadata:_kMDItemUserTags", raw, sizeof raw),
              7);

    ExtendedAttributes::set(m_file, QStringLiteral("com.apple.FinderInfo"), QByteArray(32, '\0'));
    QStringList names = ExtendedAttributes::list(m_file);
    // The system promises no order for attribute names, hence the sort.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("com.apple.FinderInfo"), tags}));

    // An empty value is still an attribute: get returns it without throwing, and it takes remove
    // to make it disappear.
    ExtendedAttributes::set(m_file, tags, QByteArray());
    EXPECT_EQ(ExtendedAttributes::get(m_file, tags), QByteArray());
    ExtendedAttributes::remove(m_file, tags);
    EXPECT_EQ(ExtendedAttributes::list(m_file),
              QStringList{QStringLiteral("com.apple.FinderInfo")});
}

TEST_F(ExtendedAttributesTest, ErrorsCarryTheErrorNumber)
{
    using Failure = std::optional<ExtendedAttributeError>;
    // Runs a call and returns its error, or nullopt if it did not throw, so that one test can
    // examine several failures in turn.
    const auto errorOf = [](const std::function<void()>& call) -> Failure {
        try {
            call();
        } catch (const ExtendedAttributeError& error) {
            return error;
        }
        return std::nullopt;
    };
    const auto missing = errorOf([&] { ExtendedAttributes::get(m_file, tags); });
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isNoSuchAttribute());
    EXPECT_EQ(missing->attributeName(), tags);
    EXPECT_FALSE(missing->description().isEmpty());

    // Removing an attribute that is not there is an error too, not a silent success.
    const auto removed = errorOf([&] { ExtendedAttributes::remove(m_file, tags); });
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->isNoSuchAttribute());

    const QString gone = m_dir->filePath(QStringLiteral("gone"));
    const auto noFile = errorOf([&] { ExtendedAttributes::size(gone, tags); });
    ASSERT_TRUE(noFile);
    EXPECT_EQ(noFile->errorNumber(), ENOENT);
    // An absent file must not be mistaken for an absent attribute, although both mean there is
    // nothing to read.
    EXPECT_FALSE(noFile->isNoSuchAttribute());

    ExtendedAttributes::set(m_file, tags, QByteArray(40, 'x'));
    // 40 bytes do not fit the limit of 32, and the call fails with ERANGE instead of returning a
    // shortened value.
    const auto tooSmall = errorOf([&] { ExtendedAttributes::read(m_file, tags, 32); });
    ASSERT_TRUE(tooSmall);
    EXPECT_EQ(tooSmall->errorNumber(), ERANGE);
}

TEST_F(ExtendedAttributesTest, FollowAndNoFollowOnSymbolicLinks)
{
    const QString link = m_dir->filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(m_file, link));
    // Links are followed unless told otherwise, so this writes to the file behind the link.
    ExtendedAttributes::set(link, tags, "through the link");
    EXPECT_EQ(ExtendedAttributes::get(m_file, tags), "through the link");
    EXPECT_EQ(ExtendedAttributes::get(link, tags), "through the link");
    // With noFollow the link itself is asked. It has no attribute, so a normal return here would
    // mean the link was followed after all.
    try {
        ExtendedAttributes::get(link, tags, ExtendedAttributes::Links::noFollow);
        FAIL() << "the link itself has no attribute";
    } catch (const ExtendedAttributeError& error) {
        EXPECT_TRUE(error.isNoSuchAttribute());
    }
    EXPECT_TRUE(ExtendedAttributes::list(link, ExtendedAttributes::Links::noFollow).isEmpty());
}
