/*
 * Checks the rules behind the icon grid as plain values: cell geometry, keyboard and mouse
 * selection, which items accept drops and which get thumbnails. No widget is created. The geometry
 * is computed from icon size, font size, width and item count, and the selection works on bare
 * indexes plus the item count and row length passed with each arrow key. Selection tests run
 * several steps on one object, so each step starts from the anchor, cursor and selected set left
 * by the step before.
 */
#include "Features/FileList/ViewModels/FolderDropTarget.h"
#include "Features/IconGrid/ViewModels/IconGridLayout.h"
#include "Features/IconGrid/ViewModels/IconGridSelection.h"
#include "Features/IconGrid/ViewModels/ThumbnailEligibility.h"

#include <gtest/gtest.h>

namespace {

using enum IconArrowDirection;

// The flags are set directly rather than read from disk, so the paths used here need not exist. A
// missing content type stays nullopt, which the thumbnail rules treat as its own case.
FileItem item(const char* path, bool isDirectory = false,
              std::optional<QString> contentType = std::nullopt, bool isAlias = false)
{
    FileItem made;
    made.setUrl(QUrl::fromLocalFile(QString::fromUtf8(path)));
    made.isDirectory = isDirectory;
    made.contentType = contentType;
    made.isAlias = isAlias;
    return made;
}

IndexRanges set(std::initializer_list<int> values)
{
    return IndexRanges::of(values);
}

TEST(IconGridLayoutTest, CellsAreSizedByIconAndFontAndFlowIntoRows)
{
    // An icon of 64 gives a cell 24 wider, 88. The cell font drops from 13 to 11, but a base of 8
    // gives 9, so small bases do not shrink further.
    EXPECT_EQ(IconGridLayout::itemSize(64, 13), QSizeF(88, 120));
    EXPECT_EQ(IconGridLayout::cellFontSize(13), 11);
    EXPECT_EQ(IconGridLayout::cellFontSize(8), 9);

    // 12 + 4 × 88 + 3 × 12 + 12 = 412 points fit four cells exactly.
    const IconGridLayout grid(64, 13, 412, 10);
    EXPECT_EQ(grid.itemsPerRow(), 4);
    // One point short of 412 loses the fourth cell. A width of 20 is narrower than a single cell
    // and still yields one column, so a row is never empty.
    EXPECT_EQ(IconGridLayout(64, 13, 411, 10).itemsPerRow(), 3);
    EXPECT_EQ(IconGridLayout(64, 13, 20, 10).itemsPerRow(), 1);
    // Index 5 lies in row 1, column 1. One column step is 88 + 12 = 100 and one row step is 120 +
    // 16 = 136, both counted from the margin of 12.
    EXPECT_EQ(grid.itemRect(5), QRectF(12 + 100, 12 + 136, 88, 120));
    // Ten items at four per row need three rows, which have two gaps of 16 between them.
    EXPECT_EQ(grid.contentHeight(), 12 + 3 * 120 + 2 * 16 + 12);
    EXPECT_EQ(grid.indexAt({12 + 100 + 5, 12 + 136 + 5}), 5);
    EXPECT_EQ(grid.indexAt({12 + 88 + 6, 20}), std::nullopt); // the gap between two cells
    // This point is in row 2, column 3, which would be index 11, while the last of ten items is 9.
    EXPECT_EQ(grid.indexAt({12 + 100 * 3 + 5, 12 + 136 * 2 + 5}), std::nullopt); // past the end
    // Row 0 ends at 132 and row 1 starts at 148, so 140 is in the gap and 150 in row 1. The result
    // is item indexes, both inclusive: 4 to 7.
    const auto [first, last] = grid.rowsSpanning(140, 150);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 7);
}

TEST(IconGridSelectionTest, ArrowKeysMoveThroughTheGridWithoutWrapping)
{
    struct Case {
        const char* label;
        IconArrowDirection direction;
        // -1 means that nothing is current.
        int current;
        // nullopt means the key does nothing, which differs from a target equal to the current
        // index, as for right on the last item.
        std::optional<int> target;
    };
    // Ten items, four per row.
    const Case cases[] = {
        {"up from 5", up, 5, 1},
        {"up on the first row", up, 1, std::nullopt},
        {"down from 5", down, 5, 9},
        {"down past the end", down, 9, std::nullopt},
        {"right at the end", right, 9, 9},
        {"left at the start", left, 0, 0},
        {"nothing current, left", left, -1, 9},
        {"nothing current, up", up, -1, 9},
        {"nothing current, right", right, -1, 0},
        {"nothing current, down", down, -1, 0},
        {"cursor past a shrunk list, left", left, 14, 9},
        {"cursor past a shrunk list, up", up, 14, std::nullopt},
    };
    // Vertical moves add or subtract a row of four and are refused outside the list: 9 + 4 = 13 is
    // past the end. Horizontal moves are clamped instead. That explains a stale cursor at 14: left
    // lands on the last item, 9, while up gives 14 - 4 = 10, still outside.
    for (const Case& c : cases)
        EXPECT_EQ(IconGridSelection::arrowTarget(c.direction, c.current, 10, 4), c.target)
            << c.label;
}

TEST(IconGridSelectionTest, ArrowKeysStartFromCursorThenAnchorThenHighestSelection)
{
    IconGridSelection selection;
    // Setting the selection gives no cursor or anchor, so the arrow starts from the highest index,
    // 7, and moves to 8.
    selection.setSelected(set({3, 7}));
    EXPECT_EQ(selection.arrow(right, false, 10, 4), 8);
    EXPECT_EQ(selection.selected(), set({8}));
    EXPECT_EQ(selection.anchor(), 8);

    IconGridSelection ranged;
    ranged.click(2, false);
    // Extending keeps the anchor at 2 and moves the cursor one row down, selecting everything
    // between. The following up brings the cursor back to 2 and shrinks the range to that one
    // item.
    EXPECT_EQ(ranged.arrow(down, true, 10, 4), 6);
    EXPECT_EQ(ranged.selected(), set({2, 3, 4, 5, 6}));
    EXPECT_EQ(ranged.anchor(), 2);
    EXPECT_EQ(ranged.keyboardCursor(), 6);
    EXPECT_EQ(ranged.arrow(up, true, 10, 4), 2);
    EXPECT_EQ(ranged.selected(), set({2}));

    EXPECT_EQ(ranged.arrow(up, false, 10, 4), std::nullopt); // first row: nothing changes
    EXPECT_EQ(ranged.selected(), set({2}));
}

TEST(IconGridSelectionTest, ClicksSetAnchorAndCursorAndShiftRangesFromTheAnchor)
{
    IconGridSelection selection;
    selection.click(3, false);
    selection.click(0, true);
    EXPECT_EQ(selection.selected(), set({0, 3}));
    // This click puts the anchor on 3. Restoring both items afterwards leaves the anchor alone, so
    // the range runs from 3 to 8 and, not being additive, drops 0.
    selection.click(3, false);
    selection.setSelected(set({0, 3}));
    selection.rangeSelect(8, false, 10);
    EXPECT_EQ(selection.selected(), set({3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(selection.anchor(), 3);
    EXPECT_EQ(selection.keyboardCursor(), 8);

    selection.setSelected(set({0}));
    // The additive range keeps 0 and adds 3 to 8, again measured from the anchor at 3.
    selection.rangeSelect(8, true, 10);
    EXPECT_EQ(selection.selected(), set({0, 3, 4, 5, 6, 7, 8}));

    IconGridSelection noAnchor;
    // Without an anchor the range is just the item clicked.
    noAnchor.rangeSelect(8, false, 10);
    EXPECT_EQ(noAnchor.selected(), set({8}));

    selection.click(std::nullopt, false);
    EXPECT_TRUE(selection.selected().isEmpty());
    EXPECT_EQ(selection.anchor(), std::nullopt);
    EXPECT_EQ(selection.keyboardCursor(), std::nullopt);
}

TEST(IconGridSelectionTest, RightClickKeepsASelectionItBelongsTo)
{
    IconGridSelection selection;
    selection.setSelected(set({1, 2}));
    selection.rightClick(2);
    EXPECT_EQ(selection.selected(), set({1, 2}));
    selection.rightClick(5);
    EXPECT_EQ(selection.selected(), set({5}));
    EXPECT_EQ(selection.anchor(), 5);
    // A right click on empty space clears the selection but keeps the anchor, unlike the plain
    // click on nothing, which resets the anchor too.
    selection.rightClick(std::nullopt);
    EXPECT_TRUE(selection.selected().isEmpty());
    EXPECT_EQ(selection.anchor(), 5);
}

TEST(FolderDropTargetTest, FoldersAndAliasesOfFoldersTakeDrops)
{
    const FileItem folder = item("/a/dir", true);
    const FileItem file = item("/a/f.txt");
    // An alias is not a directory itself. Whether it takes drops depends on the target flag, and
    // where they go depends on the resolved path.
    FileItem resolved = item("/a/link", false, std::nullopt, true);
    resolved.setAliasTargetIsDirectory(true);
    resolved.setResolvedAliasTargetPath("/b/target");
    FileItem unresolved = resolved;
    unresolved.setResolvedAliasTargetPath(std::nullopt);
    FileItem aliasToFile = resolved;
    aliasToFile.setAliasTargetIsDirectory(false);

    EXPECT_EQ(FolderDropTarget::dropFolder(folder), folder.url());
    EXPECT_EQ(FolderDropTarget::dropFolder(file), std::nullopt);
    EXPECT_EQ(FolderDropTarget::dropFolder(resolved), QUrl::fromLocalFile("/b/target/"));
    // With no resolved path the alias's own URL is the drop folder. The next case still has a path
    // but its target is no folder, so it is refused.
    EXPECT_EQ(FolderDropTarget::dropFolder(unresolved), unresolved.url());
    EXPECT_EQ(FolderDropTarget::dropFolder(aliasToFile), std::nullopt);
}

TEST(ThumbnailEligibilityTest, FoldersApplicationsAndAliasesNeverGetThumbnails)
{
    struct Case {
        const char* label;
        FileItem item;
        bool expected;
    };
    // The alias is refused although its type is an image. When the type is unknown, the directory
    // flag alone decides.
    const Case cases[] = {
        {"folder", item("/d", true, "inode/directory"), false},
        {"application", item("/A.app", true, "application/x-bundle"), false},
        {"alias", item("/l", false, "image/png", true), false},
        {"image", item("/p.png", false, "image/png"), true},
        {"unknown type file", item("/blob"), true},
        {"unknown type directory", item("/d2", true), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThumbnailEligibility::usesThumbnail(c.item), c.expected) << c.label;

    FileItem photo = item("/p.png");
    const QString undated = ThumbnailEligibility::taskID(photo);
    // The ID joins the path and the modification time in seconds, with 0 for no date. 1500 ms
    // becomes 1.5, so a file saved again under the same name gets another ID.
    EXPECT_EQ(undated, "/p.png|0");
    photo.modificationDate = QDateTime::fromMSecsSinceEpoch(1500);
    EXPECT_EQ(ThumbnailEligibility::taskID(photo), "/p.png|1.5");
}

} // namespace
