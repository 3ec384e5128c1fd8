/*
 * Checks the rule that sizes tabs, as a table of natural widths, active index and room against
 * expected widths.
 */
#include "Features/Tabs/ViewModels/TabBarLayout.h"

#include <gtest/gtest.h>

TEST(TabBarLayout, WidthsFollowTheActiveMinimumHalfCapAndShare)
{
    struct Case {
        double available;
        QList<double> natural;
        qsizetype activeIndex;
        QList<double> expected;
    };
    // In the first row the active tab grows from 120 to 200, 90 fits and 300 is cut to 195.
    // Indexes 7 and -3 act as the nearest valid one. With several tabs the active one gets at most
    // half the room, 150 of 300.
    const Case cases[] = {
        {600, {120, 90, 300}, 0, {200, 90, 195}},
        {300, {100, 100, 100, 100}, 3, {50, 50, 50, 150}},
        {150, {80}, 0, {142}},
        {6, {80}, 0, {200}},
        {500, {260, 40}, 7, {260, 200}},
        {300, {260}, 0, {260}},
        {300, {400, 100}, 0, {150, 100}},
        {900, {120, 34, 90}, -3, {200, 34, 90}},
        {100, {}, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TabBarLayout::widths(c.natural, c.activeIndex, c.available), c.expected)
            << c.available << " " << c.activeIndex;
}
