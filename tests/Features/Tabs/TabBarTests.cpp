/*
 * Tests the tab bar from the drag payload up through the view model to the chips and the bar with
 * real mouse events. The fixture makes a coordinator over scratch folders, and models and views
 * are built on it, so an action on a chip or model is checked by reading the coordinator's tabs,
 * active tab and active panel. Several tests first make the other panel active, because otherwise
 * it would not show whether an action activates its own panel. Model changes reach the bar's chips
 * with a delay, which is why the bar test waits for them.
 */
#include "Common/UI/BackgroundColorSetting.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Features/Tabs/ViewModels/TabBarViewModel.h"
#include "Features/Tabs/ViewModels/TabDragPayload.h"
#include "Features/Tabs/Views/TabBarView.h"
#include "Features/Tabs/Views/TabChip.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TabDragPayload, EncodesCompactlyWithTabIDFirst)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{6f1c2a34-0b5e-4d3f-9a77-1c2d3e4f5a6b}"));
    const TabDragPayload payload{id, QStringLiteral("bottomLeft")};
    // The id is written in upper case without braces, and tabID comes before panelRaw. A
    // QJsonObject would sort its keys and put panelRaw first, so the order is part of what is
    // checked.
    EXPECT_EQ(
        payload.encode(),
        QByteArray(R"({"tabID":"6F1C2A34-0B5E-4D3F-9A77-1C2D3E4F5A6B","panelRaw":"bottomLeft"})"));
    EXPECT_EQ(TabDragPayload::decode(payload.encode()), payload);
}

TEST(TabDragPayload, DecodesOnlyCompleteObjects)
{
    // In turn: no panel, no id, an id that can't be parsed, a number where a string belongs, an
    // array, and text that isn't JSON. None may give a partly filled payload.
    for (const char* json :
         {R"({"tabID":"6F1C2A34-0B5E-4D3F-9A77-1C2D3E4F5A6B"})", R"({"panelRaw":"left"})",
          R"({"tabID":"not a uuid","panelRaw":"left"})", R"({"tabID":7,"panelRaw":"left"})",
          R"(["left"])", "garbage"}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(TabDragPayload::decode(json).has_value());
    }
}

TEST(TabDragPayload, DropsAreTakenOnlyFromThisProcessUnderThePrivateType)
{
    const TabDragPayload payload{QUuid::createUuid(), QStringLiteral("left")};
    // No QDrag takes ownership of this data here, so the test has to delete it.
    std::unique_ptr<QMimeData> ours(payload.toMimeData());
    QMimeData asPlainJson;
    asPlainJson.setData(QStringLiteral("application/json"), payload.encode());

    // The flag tells whether the drag began in this process. The same data passes with true and is
    // refused with false, and a correct payload under the general JSON type is refused even with
    // true.
    EXPECT_EQ(TabDragPayload::fromDrop(ours.get(), true), payload);
    EXPECT_FALSE(TabDragPayload::fromDrop(ours.get(), false).has_value());
    EXPECT_FALSE(TabDragPayload::fromDrop(&asPlainJson, true).has_value());
}

TEST(TabBarViewModel, NaturalWidthAddsTheBaseAndSearchExtra)
{
    // The last flag adds 16 whatever the first one is: 136 becomes 152 for a title of 70.2, and 88
    // becomes 104 for one of 40. The fractional title width still gives a whole result.
    EXPECT_EQ(TabBarViewModel::naturalWidth(70.2, true, true, true), 152);
    EXPECT_EQ(TabBarViewModel::naturalWidth(70.2, false, true, false), 136);
    EXPECT_EQ(TabBarViewModel::naturalWidth(40, true, false, false), 88);
    EXPECT_EQ(TabBarViewModel::naturalWidth(40, false, false, true), 104);
}

// Sets up two panels' worth of tabs on folders A to D under a scratch home, with settings and
// recents of their own for each test.
class TabBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        root = m_scratch->path();
        for (const char* name : {"A", "B", "C", "D"})
            QDir().mkpath(root + "/home/" + name);
        // Comes before the coordinator, which is given no start folder and opens with a tab of its
        // own. The override is shared by the process, so TearDown has to clear it.
        AppFolders::setRealHomeOverride(root + "/home");
        defaults = std::make_unique<UserDefaults>(root + "/defaults.json");
        recents = std::make_unique<RecentFoldersStore>(*defaults);
        NavigationCoordinator::Services services;
        services.defaults = defaults.get();
        services.recentFolders = recents.get();
        services.logAction = [](const QString&) {};
        coordinator = std::make_unique<NavigationCoordinator>(services);
    }

    void TearDown() override { AppFolders::setRealHomeOverride({}); }

    // Tabs named by their folders, the first active, in `panel`.
    QList<TabStatePtr> setTabs(const QStringList& names, PanelID panel = PanelID::left)
    {
        QList<TabStatePtr> tabs;
        for (const QString& name : names)
            tabs.append(coordinator->makeTab(QUrl::fromLocalFile(root + "/home/" + name)));
        // No active id is passed, which leaves the first tab active.
        coordinator->replaceTabs(tabs, std::nullopt, panel);
        return tabs;
    }

    QStringList order(PanelID panel = PanelID::left) const
    {
        QStringList names;
        for (const TabStatePtr& tab : coordinator->tabs(panel))
            names.append(tab->displayName());
        return names;
    }

    // Declared first so that it is destroyed last: the settings file and the tab folders lie in
    // it.
    std::unique_ptr<QTemporaryDir> m_scratch;
    QString root;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RecentFoldersStore> recents;
    std::unique_ptr<NavigationCoordinator> coordinator;
};

TEST_F(TabBarTest, DroppingAChipMovesTheTabToThatPlace)
{
    struct Case {
        const char* dragged;
        const char* target;
        QStringList expected;
    };
    // The dragged tab takes the target's index. A on C: without A the row is B, C, D, and A goes
    // in at index 2, so it lands after C. D on B moves left to index 1 and lands before B. A drop
    // on itself changes nothing.
    const QList<Case> cases = {
        {"A", "C", {"B", "C", "A", "D"}},
        {"D", "B", {"A", "D", "B", "C"}},
        {"B", "B", {"A", "B", "C", "D"}},
    };
    TabBarViewModel model(PanelID::left, *coordinator, *defaults);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " on " + c.target);
        // Fresh tabs for each case, so that no case starts from the order the last one left.
        const QList<TabStatePtr> tabs = setTabs({"A", "B", "C", "D"});
        const auto byName = [&](const char* name) {
            return tabs[QStringList({"A", "B", "C", "D"}).indexOf(QString::fromUtf8(name))]->id();
        };
        // The right panel is active during the drop, to show that moving a tab in the left one
        // doesn't take the focus over.
        coordinator->setActivePanel(PanelID::right);
        model.drop({model.dragPayload(byName(c.dragged))}, byName(c.target));
        EXPECT_EQ(order(), c.expected);
        // The active tab is kept by identity and not by position: A stays active even when A is
        // the one that moves.
        EXPECT_EQ(coordinator->activeTab(PanelID::left), tabs[0]);
        EXPECT_EQ(coordinator->activePanel(), PanelID::right);
    }
}

TEST_F(TabBarTest, DropsFromAnotherPanelOrOnAVanishedTabMoveNothing)
{
    const QList<TabStatePtr> left = setTabs({"A", "B", "C"});
    const QList<TabStatePtr> right = setTabs({"D"}, PanelID::right);
    TabBarViewModel model(PanelID::left, *coordinator, *defaults);
    // The id belongs to the left panel, but the payload names the right one, and that alone must
    // stop the move.
    model.drop({TabDragPayload{left[0]->id(), QStringLiteral("right")}}, left[2]->id());
    // Here the model makes the payload itself, but for a tab that its panel doesn't hold.
    model.drop({model.dragPayload(right[0]->id())}, left[1]->id());
    // The target id matches no tab, as when it was closed during the drag.
    model.drop({model.dragPayload(left[0]->id())}, QUuid::createUuid());
    EXPECT_EQ(order(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(order(PanelID::right), QStringList({"D"}));
}

TEST_F(TabBarTest, ChipsFollowTheActiveTabAndTheWidthRule)
{
    TabBarViewModel model(PanelID::left, *coordinator, *defaults);
    QList<TabChipState> chips = model.chips(600);
    ASSERT_EQ(chips.size(), 1);
    EXPECT_TRUE(chips[0].isActive);
    // A panel's only tab can't be closed.
    EXPECT_FALSE(chips[0].canClose);
    EXPECT_FALSE(chips[0].compact);
    EXPECT_EQ(chips[0].width, 200); // a short name is raised to the active minimum

    const QList<TabStatePtr> tabs = setTabs({"A", "B", "C"});
    coordinator->setActiveTab(tabs[1]->id(), PanelID::left);
    // chips returns a list worked out at the time of the call, so it is asked for again after a
    // change.
    chips = model.chips(600);
    EXPECT_FALSE(chips[0].isActive);
    EXPECT_TRUE(chips[1].isActive);
    EXPECT_TRUE(chips[0].canClose);
    EXPECT_TRUE(chips[0].compact);
    EXPECT_EQ(chips[1].width, 200);
    // The exact width depends on the font, so this checks just that an inactive tab isn't raised
    // to 200.
    EXPECT_LT(chips[0].width, 100);

    // No tab matches the active id: the first is sized as active, none is drawn active.
    coordinator->setPanelActiveTabID(PanelID::left, std::nullopt);
    chips = model.chips(600);
    EXPECT_EQ(chips[0].width, 200);
    for (const TabChipState& chip : chips)
        EXPECT_FALSE(chip.isActive);
}

TEST_F(TabBarTest, ActionsFromChipsAndMenuDifferInTheActivePanel)
{
    const QList<TabStatePtr> tabs = setTabs({"A", "B", "C"}, PanelID::right);
    TabBarViewModel model(PanelID::right, *coordinator, *defaults);

    model.select(tabs[2]->id());
    EXPECT_EQ(coordinator->activePanel(), PanelID::right);
    EXPECT_EQ(coordinator->activeTab(PanelID::right), tabs[2]);

    coordinator->setActivePanel(PanelID::left);
    // Closing from the menu leaves the left panel active, while close below brings the right one
    // to the front.
    model.closeFromMenu(tabs[0]->id());
    EXPECT_EQ(coordinator->activePanel(), PanelID::left);
    EXPECT_EQ(order(PanelID::right), QStringList({"B", "C"}));

    model.close(tabs[1]->id());
    EXPECT_EQ(coordinator->activePanel(), PanelID::right);
    EXPECT_EQ(order(PanelID::right), QStringList({"C"}));
    model.closeFromMenu(tabs[2]->id()); // the last tab stays
    EXPECT_EQ(order(PanelID::right), QStringList({"C"}));

    // Set back to the left, so that newTab has to activate the right panel by itself.
    coordinator->setActivePanel(PanelID::left);
    model.newTab();
    EXPECT_EQ(coordinator->activePanel(), PanelID::right);
    EXPECT_EQ(coordinator->tabs(PanelID::right).size(), 2);
    // The new tab goes to the end of the row and becomes the active one.
    EXPECT_EQ(coordinator->activeTab(PanelID::right), coordinator->tabs(PanelID::right).last());
}

TEST_F(TabBarTest, ColoursFollowTheFilePanelOrTheirOwnSettings)
{
    TabBarViewModel model(PanelID::left, *coordinator, *defaults);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(1, 2, 3));

    // By default the bar matches the file panel, whose unset background counts as "system".
    EXPECT_EQ(model.effectiveBackground(palette),
              BackgroundColorSetting::resolveColor(QStringLiteral("system")));
    EXPECT_FALSE(model.effectiveForeground().has_value());

    defaults->set(QStringLiteral("filePanelBackgroundColor"), QStringLiteral("#102030"));
    defaults->set(QStringLiteral("tabBarForegroundColor"), QStringLiteral("#FF0000"));
    // While the bar matches, the panel's colour wins over the palette's, and the bar's own red
    // foreground is ignored.
    EXPECT_EQ(model.effectiveBackground(palette), QColor(0x10, 0x20, 0x30));
    EXPECT_FALSE(model.effectiveForeground().has_value()); // the file panel's "system"

    defaults->set(QStringLiteral("tabBarMatchesFilePanel"), false);
    // The bar now uses its own settings. It has no background yet, so the palette's window colour
    // shows, and the red stored earlier takes effect.
    EXPECT_EQ(model.effectiveBackground(palette), QColor(1, 2, 3));
    EXPECT_EQ(model.effectiveForeground(), QColor(255, 0, 0));
    defaults->set(QStringLiteral("tabBarBackgroundColor"), QStringLiteral("nonsense"));
    // A stored value that is no colour gives the system colour, not the palette's as an unset one
    // does.
    EXPECT_EQ(model.effectiveBackground(palette),
              BackgroundColorSetting::resolveColor(QStringLiteral("system")));
}

TEST_F(TabBarTest, ModelReportsChangesOfItsPanelAndSettingsOnly)
{
    const QList<TabStatePtr> tabs = setTabs({"A", "B"});
    TabBarViewModel model(PanelID::left, *coordinator, *defaults);
    QSignalSpy changed(&model, &TabBarViewModel::changed);

    // A setting of the sidebar and a change in the right panel are both none of this model's
    // business.
    defaults->set(QStringLiteral("sidebarFontSize"), 20);
    setTabs({"C"}, PanelID::right);
    EXPECT_EQ(changed.count(), 0);

    defaults->set(QStringLiteral("tabBarFontSize"), 15);
    EXPECT_EQ(changed.count(), 1);
    coordinator->setActiveTab(tabs[1]->id(), PanelID::left);
    EXPECT_EQ(changed.count(), 2);
    changed.clear();
    tabs[1]->push(QUrl::fromLocalFile(root + "/home/D")); // a new name
    // One navigation may be reported more than once, so the count has a lower bound and not an
    // exact value.
    EXPECT_GE(changed.count(), 1);

    EXPECT_EQ(model.fontSize(), 15);
    EXPECT_EQ(model.titleFont(true).weight(), QFont::Medium);
    EXPECT_EQ(model.titleFont(false).weight(), QFont::Normal);
    defaults->set(QStringLiteral("appFontFamily"), QStringLiteral("No Such Family 1234"));
    EXPECT_EQ(model.measuringFont(true).weight(), QFont::Medium); // the system font stands in
    EXPECT_NE(model.measuringFont(true).family(), QStringLiteral("No Such Family 1234"));
}

TEST_F(TabBarTest, ChipShowsItsCloseAreaByState)
{
    const QList<TabStatePtr> tabs = setTabs({"A", "B"});
    TabChip chip;
    const TabChip::Look look{QApplication::font(), 0.5, std::nullopt};

    // After the tab come active, closable, width and compact. This chip is active but can't be
    // closed: it hides the button yet keeps its room, so the title doesn't shift when closing
    // becomes possible.
    chip.setState({tabs[0], true, false, 200, false}, look);
    EXPECT_FALSE(chip.showsCloseButton());
    EXPECT_TRUE(chip.reservesCloseSpace());
    EXPECT_EQ(chip.titleElideMode(), Qt::ElideMiddle);

    chip.setState({tabs[0], true, true, 200, false}, look);
    EXPECT_TRUE(chip.showsCloseButton());

    // An inactive chip keeps the button's room beside its title and shows it under the pointer;
    // one too short for both offers none.
    chip.setState({tabs[1], false, true, 80, true}, look);
    EXPECT_FALSE(chip.showsCloseButton());
    EXPECT_TRUE(chip.reservesCloseSpace());
    EXPECT_EQ(chip.titleElideMode(), Qt::ElideRight);
    EXPECT_EQ(chip.width(), 80);
    // Sent by hand, since the chip isn't shown and no real pointer can enter it.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&chip, &enter);
    EXPECT_TRUE(chip.showsCloseButton());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chip, &leave);
    EXPECT_FALSE(chip.showsCloseButton());
    tabs[1]->push(QUrl::fromLocalFile(root + "/home/a folder of a long name"));
    chip.setState({tabs[1], false, true, 60, true}, look);
    // The pointer is over the chip again, yet at 60 wide the long title leaves no room, so
    // hovering must not bring the button back.
    QApplication::sendEvent(&chip, &enter);
    EXPECT_FALSE(chip.offersCloseButton());
    EXPECT_FALSE(chip.showsCloseButton());
    EXPECT_FALSE(chip.reservesCloseSpace());

    TabChip free;
    // A width of 0 means that none is fixed: the chip then offers its ideal width and may vary
    // between its minimum and maximum.
    free.setState({tabs[0], true, false, 0, false}, look);
    EXPECT_EQ(free.sizeHint().width(), TabChip::kIdealWidth);
    EXPECT_EQ(free.minimumWidth(), TabChip::kMinimumWidth);
    EXPECT_EQ(free.maximumWidth(), TabChip::kMaximumWidth);
}

TEST_F(TabBarTest, BarShowsOneChipPerTabAndWiresClicks)
{
    const QList<TabStatePtr> tabs = setTabs({"A", "B", "C"});
    TabBarView bar(PanelID::left, *coordinator, *defaults);
    bar.resize(700, TabBarView::kHeight);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_EQ(bar.chips().size(), 3);
    EXPECT_TRUE(bar.chips()[0]->state().isActive);

    coordinator->setActivePanel(PanelID::right);
    QTest::mouseClick(bar.chips()[2], Qt::LeftButton);
    EXPECT_EQ(coordinator->activePanel(), PanelID::left);
    EXPECT_EQ(coordinator->activeTab(PanelID::left), tabs[2]);

    coordinator->setActivePanel(PanelID::right);
    QWidget* beside = bar.findChild<QScrollArea*>()->viewport();
    // Five pixels from the right edge lies past the three chips, so the click hits the empty part
    // of the bar. It activates the panel and leaves the active tab as it was.
    QTest::mouseClick(beside, Qt::LeftButton, {}, QPoint(beside->width() - 5, 10));
    EXPECT_EQ(coordinator->activePanel(), PanelID::left); // a click beside the chips
    EXPECT_EQ(coordinator->activeTab(PanelID::left), tabs[2]);

    QTest::mouseClick(bar.newTabButton(), Qt::LeftButton);
    // The bar adds the chip some time after the click, so wait for the count before reading index
    // 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.chips().size() == 4; }));
    EXPECT_TRUE(bar.chips()[3]->state().isActive);

    // Kept to compare pointers: after a move the same widget must stand at index 2, not a new one
    // made for the tab.
    TabChip* first = bar.chips()[0];
    coordinator->moveTab(tabs[0]->id(), 2, PanelID::left);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return bar.chips()[2] == first; })); // it travels with its tab
}

TEST_F(TabBarTest, ChipRefusesDragsFromOutsideTheProcess)
{
    const QList<TabStatePtr> tabs = setTabs({"A", "B"});
    TabChip chip;
    chip.setState({tabs[0], true, true, 200, false}, {QApplication::font(), 0.5, std::nullopt});
    // The payload is valid and names another tab of the same panel, so nothing but the missing
    // source can be the reason for the refusal.
    std::unique_ptr<QMimeData> data(TabDragPayload{tabs[1]->id(), "left"}.toMimeData());
    // A synthetic drag has no source, as one from another program.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&chip, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

} // namespace
