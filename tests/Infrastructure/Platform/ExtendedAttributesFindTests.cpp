/*
 * Shows that find reports an absent attribute as nullopt and returns values whole, skipping where
 * the file system lacks user attributes.
 */
#include "Infrastructure/Platform/ExtendedAttributeError.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ExtendedAttributesFind, AMissingAttributeIsNoneAndALargeValueIsReadWhole)
{
    const auto dir = TestSupport::makeScratchDir();
    if (!TestSupport::supportsUserXattrs(dir->path()))
        GTEST_SKIP() << "the scratch file system takes no user extended attributes";
    const QString file = dir->filePath(QStringLiteral("item.txt"));
    TestSupport::writeFile(file);
    const QString name = QStringLiteral("test.find");

    EXPECT_EQ(ExtendedAttributes::find(file, name), std::nullopt);
    ExtendedAttributes::set(file, name, "small");
    EXPECT_EQ(ExtendedAttributes::find(file, name), QByteArray("small"));
    // At 3000 bytes against the earlier 5, this shows that the result follows the value's size.
    const QByteArray large(3000, 'v');
    ExtendedAttributes::set(file, name, large);
    EXPECT_EQ(ExtendedAttributes::find(file, name), large);
    // Only an absent attribute gives nullopt; an absent file is an error and throws.
    EXPECT_THROW(ExtendedAttributes::find(dir->filePath("missing"), name), ExtendedAttributeError);
}
