#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/Panes/Views/PaneLayoutView.h"
#include "Features/Panes/Views/PanelCell.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

TEST(PaneLayoutView, EveryLayoutShowsItsPanelsAndKeepsThem)
{
    auto dir = TestSupport::makeScratchDir();
    UserDefaults defaults(dir->filePath(QStringLiteral("defaults.json")));
    NavigationCoordinator coordinator;
    QHash<PanelID, QWidget*> made;
    PaneLayoutView view(
        [&](PanelID id) {
            auto* label = new QLabel(rawName(id));
            made.insert(id, label);
            return label;
        },
        coordinator, defaults);
    view.resize(1200, 800);
    view.show();

    for (PaneStartupMode mode : allPaneStartupModes) {
        view.setMode(mode);
        QTest::qWait(1);
        const QList<PanelID> expected = PaneStartupModes::visiblePanels(mode);
        for (PanelID id : allPanelIDs) {
            const bool shown = made.contains(id) && made.value(id)->isVisibleTo(&view);
            EXPECT_EQ(shown, expected.contains(id))
                << rawName(mode).toStdString() << " " << rawName(id).toStdString();
        }
    }
    // Every panel view was made once and survived all switches.
    EXPECT_EQ(made.size(), 6);
    view.setMode(PaneStartupMode::quad);
    EXPECT_EQ(view.panel(PanelID::left), made.value(PanelID::left));

    // The focus bar marks the active panel's cell only, in the configured colour.
    coordinator.setActivePanel(PanelID::right);
    defaults.set(QStringLiteral("focusColor"), QStringLiteral("#FF0000"));
    const auto cells = view.findChildren<PanelCell*>();
    int withBar = 0;
    for (PanelCell* cell : cells) {
        if (cell->isVisibleTo(&view) && cell->showsFocusBar()) {
            ++withBar;
            EXPECT_EQ(cell->panel(), PanelID::right);
            EXPECT_EQ(cell->focusColor(), QColor(255, 0, 0));
        }
    }
    EXPECT_EQ(withBar, 1);
    defaults.set(QStringLiteral("focusColor"), QStringLiteral("#F00"));
    EXPECT_EQ(cells.first()->focusColor(), cells.first()->palette().color(QPalette::Highlight));
}
