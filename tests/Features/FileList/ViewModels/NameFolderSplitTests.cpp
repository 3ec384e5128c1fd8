#include "Features/FileList/ViewModels/NameFolderSplit.h"

#include <gtest/gtest.h>

TEST(NameFolderSplit, TheFolderKeepsItsLastFolderInANarrowCell)
{
    struct Case {
        const char* what;
        NameFolderWidths widths;
        NameFolderSplit expected;
    } cases[] = {
        {"both fit", {400, 120, 10, 200, 40}, {120, 200}},
        {"the folder is cut to its share", {200, 120, 10, 300, 40}, {120, 70}},
        {"a long name leaves the folder 30 %", {300, 500, 10, 300, 40}, {203, 87}},
        {"the folder's last part is more than 30 %", {110, 500, 10, 300, 40}, {60, 40}},
        {"never more than half for the folder", {70, 500, 10, 300, 40}, {30, 30}},
        {"a short folder takes only what it needs", {200, 500, 10, 20, 20}, {170, 20}},
        {"no folder text", {200, 500, 10, 0, 0}, {190, 0}},
        {"no room at all", {5, 100, 10, 100, 40}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitNameAndFolder(c.widths), c.expected) << c.what;
}
