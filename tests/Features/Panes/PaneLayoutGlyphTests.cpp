#include "Features/Panes/Views/PaneLayoutGlyph.h"

#include <gtest/gtest.h>

TEST(PaneLayoutGlyph, OutlinesFollowTheGapAndRadiusRules)
{
    const auto single = PaneLayoutGlyph::outlines({{0, 0, 1, 1}}, {18, 14});
    ASSERT_EQ(single.size(), 1);
    EXPECT_NEAR(single.first().rect.width(), 16.75, 0.01);
    EXPECT_NEAR(single.first().rect.height(), 12.60, 0.01);
    EXPECT_NEAR(single.first().radius, 2.27, 0.01);
    EXPECT_NEAR(single.first().rect.center().x(), 9, 0.01);
    EXPECT_NEAR(single.first().rect.center().y(), 6.92 + 0.0769, 0.01);

    const auto dual = PaneLayoutGlyph::outlines({{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}, {18, 14});
    EXPECT_NEAR(dual.at(0).rect.width(), 7.75, 0.01);
    EXPECT_NEAR(dual.at(0).radius, 1.40, 0.01);
    EXPECT_NEAR(dual.at(1).rect.center().x(), 13.5, 0.01);

    // A square area: the glyph is 1.3 times wider than high inside it, centred.
    const auto square = PaneLayoutGlyph::outlines({{0, 0, 1, 1}}, {13, 13});
    EXPECT_NEAR(square.first().rect.width() + 0.09 * 10, 13, 0.01);
    // A cell narrower than the gap collapses to nothing.
    EXPECT_EQ(PaneLayoutGlyph::outlines({{0, 0, 0.01, 1}}, {18, 14}).first().rect.width(), 0);
}

TEST(PaneLayoutGlyph, ImagesAreCachedPerKey)
{
    const QImage first = PaneLayoutGlyph::image("dual@2.0", {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}, 2);
    EXPECT_EQ(first.size(), QSize(36, 28));
    EXPECT_EQ(PaneLayoutGlyph::image("dual@2.0", {}, 2).cacheKey(), first.cacheKey());
    EXPECT_EQ(PaneLayoutGlyph::image("dual@0.5", {{0, 0, 1, 1}}, 0.5).size(), QSize(18, 14));
}
