#include "Features/Deck/Views/BookmarkBarGlyph.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage render(BookmarkBarGlyph::Badge badge)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BookmarkBarGlyph::paint(painter, badge, 100, Qt::black);
    return image;
}

TEST(BookmarkBarGlyph, RibbonIsCentredWithItsNotch)
{
    const QImage image = render(BookmarkBarGlyph::Badge::none);
    struct Case {
        int x, y;
        bool opaque;
    };
    const Case cases[] = {
        {22, 50, true},  {78, 50, true}, {19, 50, false}, {81, 50, false},
        {50, 95, false}, {50, 75, true}, {50, 3, false},  {50, 10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qAlpha(image.pixel(c.x, c.y)) > 200, c.opaque) << c.x << "," << c.y;
}

TEST(BookmarkBarGlyph, AddBadgeLeavesPlusAndRingClear)
{
    const QImage image = render(BookmarkBarGlyph::Badge::add);
    struct Case {
        const char* what;
        int x, y;
        bool opaque;
    };
    const Case cases[] = {
        {"plus centre", 66, 50, false},
        {"disc", 81, 35, true},
        {"ring", 35, 50, false},
        {"ribbon outside the hole", 25, 50, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qAlpha(image.pixel(c.x, c.y)) > 200, c.opaque) << c.what;
}

TEST(BookmarkBarGlyph, TemplateImagesAreCachedPerBadgeAndSize)
{
    EXPECT_EQ(BookmarkBarGlyph::cacheKey(BookmarkBarGlyph::Badge::add, 20), "add-20.0");
    EXPECT_EQ(BookmarkBarGlyph::cacheKey(BookmarkBarGlyph::Badge::none, 15.5), "none-15.5");
    const QIcon first = BookmarkBarGlyph::templateImage(BookmarkBarGlyph::Badge::add, 20);
    EXPECT_EQ(first.cacheKey(),
              BookmarkBarGlyph::templateImage(BookmarkBarGlyph::Badge::add, 20).cacheKey());
    EXPECT_NE(first.cacheKey(),
              BookmarkBarGlyph::templateImage(BookmarkBarGlyph::Badge::none, 20).cacheKey());
    EXPECT_TRUE(first.isMask());
}

} // namespace
