#include "Common/UI/MainWindowBands.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(MainWindowBands, PathBarFillAndBottomBandFollowTheSettings)
{
    auto scratch = TestSupport::makeScratchDir();
    struct Case {
        QVariantMap settings;
        QString fill;
        bool bottomBand;
    };
    const QList<Case> cases{
        {{}, "system", false},
        {{{"pathBarPosition", "bottom"}}, "system", false},
        {{{"pathBarPosition", "bottom"}, {"pathBarFillColor", "#112233"}}, "#112233", true},
        {{{"pathBarPosition", "top"}, {"pathBarFillColor", "#112233"}}, "#112233", false},
        {{{"pathBarPosition", "Bottom"}, {"pathBarFillColor", "#112233"}}, "#112233", false},
        {{{"pathBarPosition", "bottom"},
          {"pathBarMatchesToolbar", true},
          {"pathBarMatchesFilePanel", true},
          {"tessaplumeBackgroundColor", "#aa0000"},
          {"filePanelBackgroundColor", "#00aa00"}},
         "#aa0000",
         true},
        {{{"pathBarMatchesFilePanel", true}, {"filePanelBackgroundColor", "#00aa00"}},
         "#00aa00",
         false},
    };
    int index = 0;
    for (const Case& c : cases) {
        UserDefaults defaults(scratch->filePath(QStringLiteral("d%1.json").arg(index++)));
        for (auto it = c.settings.begin(); it != c.settings.end(); ++it)
            defaults.set(it.key(), it.value());
        EXPECT_EQ(MainWindowBands::effectivePathBarFillRaw(defaults), c.fill) << index;
        EXPECT_EQ(MainWindowBands::bottomBandActive(defaults), c.bottomBand) << index;
    }
}

TEST(MainWindowBands, HeightsAndRightSidebarWidth)
{
    auto scratch = TestSupport::makeScratchDir();
    UserDefaults defaults(scratch->filePath("d.json"));
    EXPECT_EQ(MainWindowBands::deckBandHeight(defaults), 31);
    EXPECT_EQ(MainWindowBands::toolbarBandHeight(defaults, true), 83);
    EXPECT_EQ(MainWindowBands::toolbarBandHeight(defaults, false), 52);
    EXPECT_EQ(MainWindowBands::rightSidebarWidth(defaults), 280);
    defaults.set("rightSidebarWidth", 120);
    EXPECT_EQ(MainWindowBands::rightSidebarWidth(defaults), 200);
    defaults.set("rightSidebarWidth", 900);
    EXPECT_EQ(MainWindowBands::rightSidebarWidth(defaults), 600);
    EXPECT_EQ(defaults.number("rightSidebarWidth"), 900) << "the stored value is left alone";
}

} // namespace
