#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "App/MainWindowToolbar.h"
#include "App/MainWindowWorkspaces.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WindowCommandRouter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Features/Deck/ViewModels/BookmarkRepositoryProtocol.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Panes/Views/PaneModeIcon.h"
#include "Features/Workspaces/Views/WorkspaceCommands.h"
#include "Features/Workspaces/Views/WorkspaceDeckPopover.h"
#include "Features/Workspaces/Views/WorkspacePopoverRow.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class MainWindowToolbarTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
    }

    // Whether the toolbar's layout button shows `mode`.
    bool buttonShows(PaneStartupMode mode) const
    {
        const QToolBar* bar = window->toolbar().toolBar();
        const QIcon expected = PaneModeIcon::icon(mode, bar->palette().color(QPalette::ButtonText),
                                                  bar->devicePixelRatioF());
        return window->toolbar().paneButton()->icon().pixmap(18, 14).toImage()
               == expected.pixmap(18, 14).toImage();
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MainWindowToolbarTest, LayoutButtonFollowsEveryWayTheLayoutChanges)
{
    window->setPaneMode(PaneStartupMode::single);
    const QUuid defaultID = workspaces->activeWorkspaceID();
    ASSERT_TRUE(buttonShows(PaneStartupMode::single));

    // The layout keys go straight to the window, not through the toolbar.
    window->router().handleShortcut(ShortcutAction::layoutQuad);
    ASSERT_EQ(window->paneMode(), PaneStartupMode::quad);
    EXPECT_TRUE(buttonShows(PaneStartupMode::quad));

    window->workspaceCommands().createWorkspace(QStringLiteral("Work"));
    window->setPaneMode(PaneStartupMode::dual);
    EXPECT_TRUE(buttonShows(PaneStartupMode::dual));
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeWorkspaceSwitchTo,
                                             QVariant::fromValue(defaultID));
    EXPECT_EQ(window->paneMode(), PaneStartupMode::quad);
    EXPECT_TRUE(buttonShows(PaneStartupMode::quad));
}

// The toolbar's workspace list writes each key as the Workspace menu does.
TEST_F(MainWindowToolbarTest, TheWorkspaceListShowsTheKeysOfTheWorkspaceMenu)
{
    window->workspaceCommands().createWorkspace(QStringLiteral("Work"));
    window->show();
    auto* menu = window->findChild<WorkspaceCommands*>(QStringLiteral("menu.workspace"));
    ASSERT_TRUE(menu);
    QStringList menuKeys;
    for (QAction* action : menu->actions())
        if (!action->shortcut().isEmpty())
            menuKeys << action->shortcut().toString(QKeySequence::NativeText);
    ASSERT_EQ(menuKeys, (QStringList{QStringLiteral("Alt+`"), QStringLiteral("Alt+1")}));

    auto* button = window->findChild<QToolButton*>(QStringLiteral("toolbar.workspaces"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    WorkspaceDeckPopover* list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        list = window->findChild<WorkspaceDeckPopover*>();
        return list && list->isVisible();
    }));
    QStringList listKeys;
    for (const WorkspacePopoverRow* row : list->findChildren<WorkspacePopoverRow*>())
        if (row->keyLabel())
            listKeys << row->keyLabel()->text();
    EXPECT_EQ(listKeys, menuKeys);
    list->close();
}

TEST_F(MainWindowToolbarTest, AddToDeckTakesTheSelectedFoldersElseTheFolderShown)
{
    for (const char* path : {"shown/First", "shown/Second"})
        QDir().mkpath(dir->filePath(QString::fromLatin1(path)));
    TestSupport::writeFile(dir->filePath("shown/file.txt"));
    const QUrl shown = QUrl::fromLocalFile(dir->filePath("shown"));
    window->coordinator().navigate(shown, PanelID::left);
    auto* model = qobject_cast<FileListViewModel*>(window->coordinator().activeTab()->viewModel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->displayItems().size() == 3; }, 10000));
    const auto deckNames = [&] {
        QStringList names;
        for (const BookmarkNode& node : window->deck().repository().rootNodes())
            names << node.name();
        return names;
    };
    QAction* add = nullptr;
    for (QAction* action : window->toolbar().toolBar()->actions())
        if (action->objectName() == QStringLiteral("toolbar.add_to_tessaplume"))
            add = action;
    ASSERT_TRUE(add);

    // Two folders and a file selected: the folders go to the deck.
    model->setSelectedItemIDs({QUrl::fromLocalFile(dir->filePath("shown/First")),
                               QUrl::fromLocalFile(dir->filePath("shown/Second")),
                               QUrl::fromLocalFile(dir->filePath("shown/file.txt"))});
    add->trigger();
    EXPECT_EQ(deckNames(), (QStringList{"First", "Second"}));

    // Nothing selected: the folder shown.
    model->setSelectedItemIDs({});
    add->trigger();
    EXPECT_EQ(deckNames(), (QStringList{"First", "Second", "shown"}));
}
