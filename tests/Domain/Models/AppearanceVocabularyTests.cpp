#include "Domain/Models/AppearanceMode.h"
#include "Domain/Models/PaneStartupMode.h"
#include "Domain/Models/PathBarPosition.h"
#include "Domain/Models/SidebarImageFit.h"
#include "Domain/Models/DeckGroupOpenMode.h"

#include <gtest/gtest.h>

TEST(PaneStartupModeTest, RawNamesRoundTripAndAreCaseSensitive)
{
    for (PaneStartupMode mode : allPaneStartupModes)
        EXPECT_EQ(fromRaw<PaneStartupMode>(rawName(mode)), mode);
    EXPECT_EQ(rawName(PaneStartupMode::tripleHorizontal), "tripleHorizontal");
    EXPECT_FALSE(fromRaw<PaneStartupMode>(u"Quad"));
    EXPECT_FALSE(fromRaw<PaneStartupMode>(u""));
}

TEST(PaneStartupModeTest, EveryLayoutHasOneCellPerPanelInsideTheUnitSquare)
{
    QStringList characters;
    for (size_t i = 0; i < allPaneStartupModes.size(); ++i) {
        const PaneStartupMode mode = allPaneStartupModes[i];
        const QList<QRectF> cells = PaneStartupModes::layoutCells(mode);
        EXPECT_EQ(cells.size(), PaneStartupModes::visiblePanels(mode).size()) << i;
        double area = 0;
        for (const QRectF& cell : cells) {
            EXPECT_TRUE(QRectF(0, 0, 1, 1).contains(cell)) << i;
            area += cell.width() * cell.height();
        }
        EXPECT_NEAR(area, 1.0, 1e-12) << i;
        EXPECT_EQ(PaneStartupModes::next(mode),
                  allPaneStartupModes[(i + 1) % allPaneStartupModes.size()]);
        characters.append(PaneStartupModes::shortcutCharacter(mode));
        EXPECT_EQ(PaneStartupModes::shortcutActionName(mode).toLower(),
                  "layout" + rawName(mode).toLower());
    }
    EXPECT_EQ(characters.join(""), "`1234567890");
    EXPECT_EQ(PaneStartupModes::next(PaneStartupMode::sixPanel), PaneStartupMode::single);
}

TEST(PaneStartupModeTest, TableRowsThatAreEasyToGetWrong)
{
    using P = PanelID;
    EXPECT_EQ(PaneStartupModes::visiblePanels(PaneStartupMode::leftTwoRightOne),
              (QList<PanelID>{P::left, P::bottomLeft, P::right}));
    EXPECT_EQ(PaneStartupModes::visiblePanels(PaneStartupMode::sixPanel),
              (QList<PanelID>{P::left, P::topMiddle, P::right, P::bottomLeft, P::bottomMiddle,
                              P::bottomRight}));
    EXPECT_EQ(PaneStartupModes::layoutCells(PaneStartupMode::tripleHorizontal)[2],
              QRectF(2.0 / 3.0, 0, 1.0 / 3.0, 1));
    EXPECT_EQ(PaneStartupModes::localizationKey(PaneStartupMode::leftOneRightTwo),
              "settings.pane_startup.left_one_right_two");
}

TEST(AppearanceSettingEnumsTest, UnknownTextsReadAsTheDefault)
{
    EXPECT_EQ(appearanceModeFromRawOrDefault(u"dark"), AppearanceMode::dark);
    EXPECT_EQ(appearanceModeFromRawOrDefault(u"Dark"), AppearanceMode::system);
    EXPECT_EQ(pathBarPositionFromRawOrDefault(u"bottom"), PathBarPosition::bottom);
    EXPECT_EQ(pathBarPositionFromRawOrDefault(u"middle"), PathBarPosition::top);
    EXPECT_EQ(sidebarImageFitFromRawOrDefault(u"toolbarRatio"), SidebarImageFit::toolbarRatio);
    EXPECT_EQ(sidebarImageFitFromRawOrDefault(u""), SidebarImageFit::sidebarHeight);
    EXPECT_EQ(tessaplumeGroupOpenModeFromRawOrDefault(u"hover"), DeckGroupOpenMode::hover);
    EXPECT_EQ(tessaplumeGroupOpenModeFromRawOrDefault(u"x"), DeckGroupOpenMode::click);
    EXPECT_EQ(SidebarImageFitSetting::key, "sidebarImageFit");
    EXPECT_EQ(DeckGroupOpenModeSetting::key, "tessaplumeGroupOpenMode");
}
