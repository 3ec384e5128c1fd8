#include "Features/Panes/ViewModels/PaneDividerCursor.h"
#include "Features/Panes/ViewModels/PaneLayoutGeometry.h"
#include "Features/Panes/ViewModels/PaneSplit.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

PaneLayouts::RatioReader stored(QHash<QString, double> values = {})
{
    return [values](const QString& key) -> std::optional<double> {
        if (values.contains(key))
            return values.value(key);
        return std::nullopt;
    };
}

QRect frameOf(const PaneLayoutGeometry& geometry, PanelID panel)
{
    for (const PaneCellGeometry& cell : geometry.cells) {
        if (cell.panel == panel)
            return cell.frame;
    }
    return {};
}

} // namespace

TEST(PaneSplit, SnapsWithinTenPointsInOrder)
{
    struct Case {
        double ratio, total, expected;
    };
    const Case cases[] = {
        {0.322, 900, 0.322}, {0.323, 900, 1.0 / 3.0}, {0.51, 900, 0.5}, {0.67, 900, 2.0 / 3.0},
        {0.68, 900, 0.68},   {0.45, 60, 1.0 / 3.0},   {0.45, 0, 0.45},  {0.9, -5, 0.9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaneSplit::snappedRatio(c.ratio, c.total, 10), c.expected)
            << c.ratio << " " << c.total;
    EXPECT_EQ(PaneSplit::wholePoints(500.5), 501);
    EXPECT_EQ(PaneSplit::wholePoints(499.5), 500);
}

TEST(PaneLayoutGeometry, CellsHairlinesAndStripsOfEachLayout)
{
    const PaneLayoutGeometry dual = PaneLayouts::dual({1001, 700}, stored());
    EXPECT_EQ(frameOf(dual, PanelID::left), QRect(0, 0, 501, 700));
    EXPECT_EQ(frameOf(dual, PanelID::right), QRect(501, 0, 500, 700));
    const PaneLayoutGeometry dual1000 = PaneLayouts::dual({1000, 700}, stored());
    EXPECT_EQ(dual1000.dividers.at(0).hairline, QRectF(499.5, 0, 1, 700));
    EXPECT_EQ(dual1000.dividers.at(0).hitStrip, QRectF(495, 0, 10, 700));

    const PaneLayoutGeometry l1r2 = PaneLayouts::leftOneRightTwo({1200, 800}, stored());
    EXPECT_EQ(frameOf(l1r2, PanelID::left), QRect(0, 0, 600, 800));
    EXPECT_EQ(frameOf(l1r2, PanelID::right), QRect(600, 0, 600, 400));
    EXPECT_EQ(frameOf(l1r2, PanelID::bottomRight), QRect(600, 400, 600, 400));
    EXPECT_EQ(l1r2.dividers.at(1).hairline, QRectF(600, 399.5, 600, 1));
    const PaneLayoutGeometry l2r1 = PaneLayouts::leftTwoRightOne({1200, 800}, stored());
    EXPECT_EQ(frameOf(l2r1, PanelID::right), QRect(600, 0, 600, 800));
    EXPECT_EQ(l2r1.dividers.at(1).hairline, QRectF(0, 399.5, 600, 1));

    const PaneLayoutGeometry quad = PaneLayouts::quad({999, 700}, stored());
    EXPECT_EQ(frameOf(quad, PanelID::left), QRect(0, 0, 500, 350));
    EXPECT_EQ(frameOf(quad, PanelID::bottomRight), QRect(500, 350, 499, 350));
    // The vertical strip lies above the horizontal one where they cross.
    EXPECT_EQ(quad.dividers.last().axis, PaneDividerCursor::Axis::vertical);

    const PaneLayoutGeometry six = PaneLayouts::sixPanel({1000, 800}, stored());
    EXPECT_EQ(frameOf(six, PanelID::left).width(), 333);
    EXPECT_EQ(frameOf(six, PanelID::topMiddle).width(), 334);
    EXPECT_EQ(frameOf(six, PanelID::right).width(), 333);
    const PaneLayoutGeometry sixClamped =
        PaneLayouts::sixPanel({1000, 800}, stored({{"sixSplitH1Ratio", 0.9}}));
    EXPECT_EQ(sixClamped.dividers.at(1).shownRatio, 0.8);
    EXPECT_DOUBLE_EQ(sixClamped.dividers.at(2).shownRatio, 0.88);

    const PaneLayoutGeometry triple =
        PaneLayouts::tripleHorizontal({1200, 600}, stored({{"tripleHorizontalSplitH1Ratio", 0.9}}));
    EXPECT_EQ(triple.dividers.at(0).shownRatio, 0.77);
    EXPECT_EQ(triple.dividers.at(1).shownRatio, 0.85);

    const PaneLayoutGeometry t1b2 = PaneLayouts::topOneBottomTwo({1200, 800}, stored());
    EXPECT_EQ(frameOf(t1b2, PanelID::left), QRect(0, 0, 1200, 400));
    EXPECT_EQ(t1b2.dividers.at(1).hitStrip, QRectF(595, 400, 10, 400));
    const PaneLayoutGeometry t2b1 = PaneLayouts::topTwoBottomOne({1200, 800}, stored());
    EXPECT_EQ(t2b1.dividers.at(1).hitStrip, QRectF(595, 0, 10, 400));
    EXPECT_EQ(PaneLayouts::dualVertical({300, 700}, stored()).cells.at(1).frame,
              QRect(0, 350, 300, 350));
}

TEST(PaneLayoutGeometry, DragsSnapThenClampFromTheShownStart)
{
    const PaneDividerGeometry dual =
        PaneLayouts::dual({1200, 700}, stored({{"dualSplitHRatio", 0.9}})).dividers.at(0);
    EXPECT_EQ(dual.shownRatio, 0.85);
    const PaneDividerGeometry fresh = PaneLayouts::dual({1200, 700}, stored()).dividers.at(0);
    EXPECT_EQ(fresh.draggedRatio(0.5, -195), 1.0 / 3.0);       // to 405 points
    EXPECT_NEAR(*fresh.draggedRatio(0.5, -211), 0.3241, 1e-4); // to 389 points
    EXPECT_EQ(fresh.draggedRatio(0.5, -500), 0.15);
    EXPECT_EQ(fresh.draggedRatio(0.5, 2000), 0.85);
    EXPECT_FALSE(PaneLayouts::dual({0, 700}, stored()).dividers.at(0).draggedRatio(0.5, 10));

    const PaneDividerGeometry quadColumn = PaneLayouts::quad({900, 600}, stored()).dividers.at(1);
    EXPECT_EQ(quadColumn.draggedRatio(0.5, -145), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(*quadColumn.draggedRatio(0.5, -135), 0.35);

    // Six panels: a column divider stops 0.08 short of the other, even inside a snap zone.
    const PaneLayoutGeometry six = PaneLayouts::sixPanel({1200, 800}, stored());
    EXPECT_NEAR(*six.dividers.at(1).draggedRatio(1.0 / 3.0, 400), 2.0 / 3.0 - 0.08, 1e-12);
    EXPECT_EQ(six.dividers.at(2).draggedRatio(2.0 / 3.0, -195), 0.5);
    EXPECT_EQ(six.dividers.at(0).draggedRatio(0.5, 1000), 0.88);
}

TEST(PaneDividerCursor, KeepsExactlyOnePushPerHoveredStrip)
{
    QStringList calls;
    PaneDividerCursor cursor(
        [&](PaneDividerCursor::Axis axis) {
            calls << (axis == PaneDividerCursor::Axis::vertical ? "push-lr" : "push-ud");
        },
        [&] { calls << "pop"; });
    using Axis = PaneDividerCursor::Axis;
    cursor.update(1, Axis::horizontal, true);
    cursor.update(0, Axis::vertical, true);    // entered the crossing strip first
    cursor.update(1, Axis::horizontal, false); // late leave of the first strip
    EXPECT_EQ(calls, QStringList({"push-ud", "pop", "push-lr"}));
    EXPECT_EQ(cursor.hovered(), 0);
    cursor.reset();
    cursor.reset();
    EXPECT_EQ(calls.size(), 4);
    EXPECT_FALSE(cursor.hovered());
}
