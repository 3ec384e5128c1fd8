#include "Features/FileList/ViewModels/IndexRanges.h"
#include "Features/FileList/ViewModels/ItemPositions.h"

#include <gtest/gtest.h>

namespace {

using Stretch = IndexRanges::Run;

QList<FileItem> listing(int count)
{
    QList<FileItem> items;
    for (int i = 0; i < count; ++i) {
        FileItem item;
        item.setUrl(QUrl::fromLocalFile(QStringLiteral("/folder/file-%1").arg(i)));
        items.append(item);
    }
    return items;
}

TEST(IndexRangesTest, PositionsMergeIntoSortedRuns)
{
    struct Case {
        const char* name;
        IndexRanges ranges;
        std::vector<Stretch> runs;
        qsizetype count;
    };
    IndexRanges edited = IndexRanges::between(2, 8, 100);
    edited.remove(5);
    edited.toggle(2);
    edited.toggle(9);
    IndexRanges united = IndexRanges::of({1, 2, 10});
    united.unite(IndexRanges::between(3, 9, 20));
    IndexRanges clipped = IndexRanges::of({1, 5, 6, 7, 20});
    clipped.clip(6);
    const Case cases[] = {
        {"all is one run", IndexRanges::all(100000), {{0, 99999}}, 100000},
        {"nothing in an empty listing", IndexRanges::all(0), {}, 0},
        {"between either way, clamped", IndexRanges::between(7, -3, 5), {{0, 4}}, 5},
        {"neighbours join, repeats vanish, negatives go", IndexRanges::of({5, 3, 4, 4, 9, -1}),
         {{3, 5}, {9, 9}}, 4},
        {"overlapping and touching runs join", IndexRanges::ofRuns({{6, 8}, {0, 2}, {3, 4}, {7, 9}}),
         {{0, 4}, {6, 9}}, 9},
        {"remove splits, toggle adds and takes away", edited, {{3, 4}, {6, 9}}, 6},
        {"unite fills the gap", united, {{1, 10}}, 10},
        {"clip drops what lies beyond", clipped, {{1, 1}, {5, 5}}, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.ranges.runs(), test.runs);
        EXPECT_EQ(test.ranges.count(), test.count);
        QSet<int> expected;
        for (const Stretch& run : test.runs)
            for (int i = run.first; i <= run.last; ++i)
                expected.insert(i);
        EXPECT_EQ(test.ranges.toSet(), expected);
        for (int probe : {-1, 0, 1, 2, 3, 4, 5, 6, 9, 10, 99999, 100000})
            EXPECT_EQ(test.ranges.contains(probe), expected.contains(probe)) << probe;
    }
}

TEST(ItemPositionsTest, URLsAndPositionsConvertBothWays)
{
    ItemPositions positions;
    positions.setItems(listing(6));
    const auto url = [](int i) { return QUrl::fromLocalFile(QStringLiteral("/folder/file-%1").arg(i)); };
    EXPECT_EQ(positions.indexOf(url(4)), 4);
    // Same path, other scheme; a path that is not listed.
    EXPECT_EQ(positions.indexOf(QUrl(QStringLiteral("sftp://host/folder/file-4"))), std::nullopt);
    EXPECT_EQ(positions.indexOf(url(9)), std::nullopt);

    const IndexRanges picked = positions.positionsOf({url(5), url(1), url(2), url(9)});
    EXPECT_EQ(picked.runs(), (std::vector<Stretch>{{1, 2}, {5, 5}}));
    EXPECT_EQ(positions.orderedURLsAt(picked), (QList<QUrl>{url(1), url(2), url(5)}));
    EXPECT_EQ(positions.urlsAt(picked), (QSet<QUrl>{url(1), url(2), url(5)}));

    QSet<QUrl> everything;
    for (int i = 0; i < 6; ++i)
        everything.insert(url(i));
    EXPECT_EQ(positions.positionsOf(everything).runs(), (std::vector<Stretch>{{0, 5}}));

    // A new listing is looked up anew; positions past its end give no URL.
    positions.setItems(listing(3));
    EXPECT_EQ(positions.indexOf(url(4)), std::nullopt);
    EXPECT_EQ(positions.orderedURLsAt(IndexRanges::between(1, 5, 10)),
              (QList<QUrl>{url(1), url(2)}));
}

} // namespace
