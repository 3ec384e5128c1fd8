#include "Common/UI/FolderTagTint.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/PropertyList.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(FolderTagTint, ColoursAndSharedTintedIcons)
{
    for (int index : {0, 8, -1})
        EXPECT_FALSE(FolderTagTint::color(index)) << index;
    EXPECT_TRUE(FolderTagTint::tintedFolderIcon(0).isNull());

    const QImage red = FolderTagTint::tintedFolderIcon(6);
    ASSERT_FALSE(red.isNull());
    EXPECT_EQ(red.size(), QSize(512, 512));
    EXPECT_EQ(FolderTagTint::tintedFolderIcon(6).cacheKey(), red.cacheKey());

    // The tint keeps the icon's transparency and takes the colour's hue.
    const QImage base(4, 1, QImage::Format_ARGB32);
    QImage pixels = base;
    pixels.setPixel(0, 0, qRgba(200, 200, 200, 255));
    pixels.setPixel(1, 0, qRgba(0, 0, 0, 0));
    pixels.setPixel(2, 0, qRgba(120, 120, 120, 128));
    pixels.setPixel(3, 0, qRgba(255, 255, 255, 255));
    const QImage result = FolderTagTint::tinted(pixels, QColor(255, 0, 0));
    const QColor first = QColor::fromRgba(result.pixel(0, 0));
    EXPECT_EQ(first.hue(), 0);
    EXPECT_GT(first.saturation(), 0);
    EXPECT_EQ(qAlpha(result.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(result.pixel(2, 0)), 128);
}

TEST(FolderTagTint, EligibleFoldersTakeTheirLastColouredTag)
{
    auto dir = TestSupport::makeScratchDir();
    if (!TestSupport::supportsUserXattrs(dir->path()))
        GTEST_SKIP() << "the scratch file system takes no user extended attributes";
    const QString tags = QString::fromLatin1(ExtendedAttributes::userTagsName);
    auto folder = [&](const char* name, const QStringList& entries) {
        const QString path = dir->filePath(QString::fromUtf8(name));
        QDir().mkpath(path);
        ExtendedAttributes::set(path, tags, *PropertyList::encodeBinary(entries));
        return QUrl::fromLocalFile(path);
    };
    const qint64 red = FolderTagTint::tintedFolderIcon(6).cacheKey();
    const qint64 green = FolderTagTint::tintedFolderIcon(2).cacheKey();
    EXPECT_EQ(
        FolderTagTint::eligibleTintedIcon(folder("work-red", {"Work\n0", "Red\n6"})).cacheKey(),
        red);
    EXPECT_EQ(
        FolderTagTint::eligibleTintedIcon(folder("red-green", {"Red\n6", "Green\n2"})).cacheKey(),
        green);
    EXPECT_EQ(FolderTagTint::eligibleTintedIcon(folder("named-red", {"Red\n4"})).cacheKey(), red);
    EXPECT_TRUE(FolderTagTint::eligibleTintedIcon(folder("colourless", {"Work"})).isNull());

    const QString file = dir->filePath(QStringLiteral("file.txt"));
    TestSupport::writeFile(file, "x");
    ExtendedAttributes::set(file, tags, *PropertyList::encodeBinary(QStringList{"Red\n6"}));
    EXPECT_TRUE(FolderTagTint::eligibleTintedIcon(QUrl::fromLocalFile(file)).isNull());
    EXPECT_TRUE(
        FolderTagTint::eligibleTintedIcon(QUrl::fromLocalFile(dir->filePath("missing"))).isNull());
}
