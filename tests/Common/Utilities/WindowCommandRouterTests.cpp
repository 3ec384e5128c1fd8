#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Common/Utilities/WindowCommandRouter.h"
#include "Infrastructure/FileSystem/XdgFolders.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Every panel command name the router may post.
const QStringList panelCommandNames{NotificationName::tessaplumeToggleSearch,
                                    NotificationName::tessaplumeQuickLook,
                                    NotificationName::tessaplumeGoToFolder,
                                    NotificationName::tessaplumeFileCopy,
                                    NotificationName::tessaplumeFileCut,
                                    NotificationName::tessaplumeFilePaste,
                                    NotificationName::tessaplumeFilePasteMove,
                                    NotificationName::tessaplumeFileRename,
                                    NotificationName::tessaplumeFileDuplicate,
                                    NotificationName::tessaplumeFileMoveToTrash,
                                    NotificationName::tessaplumeFileDeleteImmediately,
                                    NotificationName::tessaplumeFileOpen,
                                    NotificationName::tessaplumeFileNewFolder,
                                    NotificationName::tessaplumeFileShare,
                                    NotificationName::tessaplumeFileCompress,
                                    NotificationName::tessaplumeFileGetInfo,
                                    NotificationName::tessaplumeFileRevealInFileManager,
                                    NotificationName::tessaplumeToggleHidden,
                                    NotificationName::tessaplumeSelectAll,
                                    NotificationName::tessaplumeWorkspaceSwitchTo};

struct Posted {
    QString name;
    std::optional<PanelID> panel;
    QVariant object;
};

WorkspaceSnapshot workspace(bool isDefault)
{
    WorkspaceSnapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.isDefault = isDefault;
    return snapshot;
}

class WindowCommandRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        root = m_scratch->path();
        for (const char* path : {"home/Desktop", "home/Documents", "home/sub", "cloud"})
            QDir().mkpath(root + "/" + path);
        AppFolders::setRealHomeOverride(root + "/home");
        defaults = std::make_unique<UserDefaults>(root + "/defaults.json");
        recents = std::make_unique<RecentFoldersStore>(*defaults);

        NavigationCoordinator::Services services;
        services.defaults = defaults.get();
        services.recentFolders = recents.get();
        services.folderModels.makeFolderModel = [](const QUrl&) { return new QObject; };
        coordinator = std::make_unique<NavigationCoordinator>(services);

        for (const QString& name : panelCommandNames) {
            center.addObserver(name, &observerContext, [this](const Notification& n) {
                posted.push_back({n.name, PanelNotificationObject::unbox(n.object), n.object});
            });
        }

        workspaces = {workspace(false), workspace(true), workspace(false)};
        WindowCommandHooks hooks;
        hooks.paneMode = [this] { return paneMode; };
        hooks.setPaneMode = [this](PaneStartupMode mode) { paneMode = mode; };
        hooks.toggleSidebar = [this] { ++sidebarToggles; };
        hooks.keyWindow = [this] { return keyWindow; };
        hooks.closeCompareWindow = [this] { ++compareCloses; };
        hooks.isEditingText = [this] { return editingText; };
        hooks.sendEditAction = [this](StandardEditAction action) {
            editActions.push_back(action);
            return focusTakesEditActions;
        };
        hooks.undoInWindow = [this] { ++windowUndos; };
        hooks.workspaces = [this] { return workspaces; };
        hooks.openTerminal = [this](const QUrl& folder, TerminalAppOption option) {
            terminals.push_back({folder, option});
        };
        router = std::make_unique<WindowCommandRouter>(
            *coordinator, WindowCommandRouter::Services{defaults.get(), &center, nullptr}, hooks);
    }

    void TearDown() override { AppFolders::setRealHomeOverride({}); }

    QUrl folder(const QString& relative) const
    {
        return QUrl::fromLocalFile(root + "/" + relative);
    }

    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return router->matchKey(event);
    }

    QUrl activeFolder() const { return coordinator->activeTab()->history().current; }

    std::unique_ptr<QTemporaryDir> m_scratch;
    QString root;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RecentFoldersStore> recents;
    std::unique_ptr<NavigationCoordinator> coordinator;
    NotificationCenter center;
    QObject observerContext;
    std::unique_ptr<WindowCommandRouter> router;

    std::vector<Posted> posted;
    PaneStartupMode paneMode = PaneStartupMode::dual;
    KeyWindowKind keyWindow = KeyWindowKind::main;
    bool editingText = false;
    // Whether the focused widget takes the edit actions sent to it.
    bool focusTakesEditActions = true;
    int sidebarToggles = 0;
    int compareCloses = 0;
    int windowUndos = 0;
    std::vector<StandardEditAction> editActions;
    QList<WorkspaceSnapshot> workspaces;
    std::vector<std::pair<QUrl, TerminalAppOption>> terminals;
};

TEST_F(WindowCommandRouterTest, DefaultBindingsPostPanelCommandsForTheActivePanel)
{
    coordinator->setActivePanel(PanelID::right);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString posted;
    };
    const Case cases[] = {
        {Qt::Key_C, Qt::ControlModifier, NotificationName::tessaplumeFileCopy},
        {Qt::Key_X, Qt::ControlModifier, NotificationName::tessaplumeFileCut},
        {Qt::Key_V, Qt::ControlModifier, NotificationName::tessaplumeFilePaste},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier,
         NotificationName::tessaplumeFilePasteMove},
        {Qt::Key_F2, Qt::NoModifier, NotificationName::tessaplumeFileRename},
        {Qt::Key_D, Qt::ControlModifier, NotificationName::tessaplumeFileDuplicate},
        {Qt::Key_Delete, Qt::NoModifier, NotificationName::tessaplumeFileMoveToTrash},
        {Qt::Key_Delete, Qt::ShiftModifier, NotificationName::tessaplumeFileDeleteImmediately},
        {Qt::Key_Return, Qt::NoModifier, NotificationName::tessaplumeFileOpen},
        {Qt::Key_L, Qt::ControlModifier, NotificationName::tessaplumeGoToFolder},
        // Fixed keys after the rebindable ones.
        {Qt::Key_Down, Qt::ControlModifier, NotificationName::tessaplumeFileOpen},
        {Qt::Key_Y, Qt::NoModifier, NotificationName::tessaplumeQuickLook},
    };
    for (const Case& c : cases) {
        posted.clear();
        EXPECT_TRUE(press(c.key, c.modifiers)) << c.posted.toStdString();
        ASSERT_EQ(posted.size(), 1u) << c.posted.toStdString();
        EXPECT_EQ(posted[0].name, c.posted);
        EXPECT_EQ(posted[0].panel, PanelID::right);
    }
}

TEST_F(WindowCommandRouterTest, KeysForTheWindowNavigationAndLayout)
{
    EXPECT_TRUE(press(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier));
    // goDesktop wins over the fixed next-layout key.
    EXPECT_EQ(activeFolder(), folder("home/Desktop"));
    EXPECT_EQ(paneMode, PaneStartupMode::dual);

    EXPECT_TRUE(press(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(activeFolder(), folder("home"));

    // Layouts: Ctrl+Alt with the layout's key (the Super key belongs to the desktop).
    EXPECT_FALSE(press(Qt::Key_4, Qt::MetaModifier));
    EXPECT_TRUE(press(Qt::Key_4, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(paneMode, PaneStartupMode::tripleVertical);
    EXPECT_TRUE(press(Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(paneMode, PaneStartupMode::single);

    EXPECT_TRUE(press(Qt::Key_F9));
    EXPECT_EQ(sidebarToggles, 1);

    // Delete goes back only while there is history; otherwise the key passes on.
    EXPECT_TRUE(press(Qt::Key_Backspace));
    EXPECT_EQ(activeFolder(), folder("home/Desktop"));
    EXPECT_TRUE(press(Qt::Key_Backspace));
    EXPECT_EQ(activeFolder(), folder("home"));
    EXPECT_FALSE(press(Qt::Key_Backspace));

    EXPECT_FALSE(press(Qt::Key_Q, Qt::ControlModifier));
    EXPECT_FALSE(press(Qt::Key_Shift, Qt::ShiftModifier));
    EXPECT_TRUE(posted.empty());
}

TEST_F(WindowCommandRouterTest, NextLayoutKeyWhenNoActionHoldsIt)
{
    defaults->set(ShortcutStore::storageKey(ShortcutAction::goDesktop),
                  KeyShortcut{"k", KeyShortcut::command}.toJsonText());
    paneMode = PaneStartupMode::sixPanel;
    EXPECT_TRUE(press(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(paneMode, PaneStartupMode::single);
    EXPECT_TRUE(press(Qt::Key_K, Qt::ControlModifier));
    EXPECT_EQ(activeFolder(), folder("home/Desktop"));
}

TEST_F(WindowCommandRouterTest, RebindingAppliesAtOnceAndTheEarlierActionWins)
{
    defaults->set(ShortcutStore::storageKey(ShortcutAction::fileCopy),
                  KeyShortcut{"k", KeyShortcut::command}.toJsonText());
    EXPECT_FALSE(press(Qt::Key_C, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_K, Qt::ControlModifier));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, NotificationName::tessaplumeFileCopy);

    // goHome comes before fileCut, so it takes the shared binding.
    posted.clear();
    defaults->set(ShortcutStore::storageKey(ShortcutAction::goHome),
                  KeyShortcut{"x", KeyShortcut::command}.toJsonText());
    coordinator->navigate(folder("home/sub"));
    EXPECT_TRUE(press(Qt::Key_X, Qt::ControlModifier));
    EXPECT_EQ(activeFolder(), folder("home"));
    EXPECT_TRUE(posted.empty());
}

TEST_F(WindowCommandRouterTest, SwitchPanelCyclesThroughTheVisiblePanels)
{
    paneMode = PaneStartupMode::tripleHorizontal; // left, right, bottomLeft
    EXPECT_TRUE(press(Qt::Key_Tab));
    EXPECT_EQ(coordinator->activePanel(), PanelID::right);
    EXPECT_TRUE(press(Qt::Key_Tab));
    EXPECT_EQ(coordinator->activePanel(), PanelID::bottomLeft);
    EXPECT_TRUE(press(Qt::Key_Tab));
    EXPECT_EQ(coordinator->activePanel(), PanelID::left);
    EXPECT_TRUE(press(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(coordinator->activePanel(), PanelID::bottomLeft);

    // A hidden active panel gives way to the first visible one.
    paneMode = PaneStartupMode::single;
    coordinator->setActivePanel(PanelID::right);
    router->handleShortcut(ShortcutAction::switchPanelReverse);
    EXPECT_EQ(coordinator->activePanel(), PanelID::left);
}

TEST_F(WindowCommandRouterTest, OptionKeySwitchesWorkspaces)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<QUuid> target;
    };
    const Case cases[] = {
        {Qt::Key_1, Qt::AltModifier, workspaces[0].id},
        {Qt::Key_2, Qt::AltModifier, workspaces[2].id},
        {Qt::Key_QuoteLeft, Qt::AltModifier, workspaces[1].id},
        {Qt::Key_3, Qt::AltModifier, std::nullopt},
        {Qt::Key_0, Qt::AltModifier, std::nullopt},
        {Qt::Key_1, Qt::AltModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_1, Qt::AltModifier | Qt::MetaModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        posted.clear();
        EXPECT_EQ(press(c.key, c.modifiers), c.target.has_value()) << c.key;
        if (!c.target) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, NotificationName::tessaplumeWorkspaceSwitchTo);
        EXPECT_EQ(posted[0].object.value<QUuid>(), *c.target);
    }
}

TEST_F(WindowCommandRouterTest, OtherWindowsAndTextEditorsKeepTheirKeys)
{
    for (KeyWindowKind kind : {KeyWindowKind::other, KeyWindowKind::compare}) {
        keyWindow = kind;
        EXPECT_FALSE(press(Qt::Key_C, Qt::ControlModifier));
        EXPECT_FALSE(press(Qt::Key_1, Qt::AltModifier));
        EXPECT_FALSE(press(Qt::Key_Tab));
        // The same commands from the menu do not reach a panel either.
        router->handleShortcut(ShortcutAction::fileMoveToTrash);
        router->handleMenuCommand(MenuCommand::newFolder);
        router->handleMenuCommand(MenuCommand::newTab);
    }
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(coordinator->tabs().size(), 1);
    EXPECT_EQ(coordinator->activePanel(), PanelID::left);

    keyWindow = KeyWindowKind::main;
    editingText = true;
    EXPECT_FALSE(press(Qt::Key_C, Qt::ControlModifier));
    EXPECT_FALSE(press(Qt::Key_Return));
    EXPECT_FALSE(press(Qt::Key_Y));
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(editActions.empty());
}

TEST_F(WindowCommandRouterTest, EditingTextTurnsPasteboardShortcutsIntoTextActions)
{
    editingText = true;
    router->handleShortcut(ShortcutAction::fileCopy);
    router->handleShortcut(ShortcutAction::fileCut);
    router->handleShortcut(ShortcutAction::filePaste);
    router->handleShortcut(ShortcutAction::goHome);
    router->handleShortcut(ShortcutAction::fileMoveToTrash);
    router->handleMenuCommand(MenuCommand::selectAll);
    const std::vector<StandardEditAction> expected{
        StandardEditAction::copy, StandardEditAction::cut, StandardEditAction::paste,
        StandardEditAction::selectAll};
    EXPECT_EQ(editActions, expected);
    EXPECT_TRUE(posted.empty());

    // The settings window's text field copies as well.
    editActions.clear();
    keyWindow = KeyWindowKind::other;
    router->handleShortcut(ShortcutAction::fileCopy);
    EXPECT_EQ(editActions, std::vector<StandardEditAction>{StandardEditAction::copy});
}

TEST_F(WindowCommandRouterTest, MenuCommandsPostForThePanelActiveAtTheStart)
{
    coordinator->setActivePanel(PanelID::bottomLeft);
    const std::pair<MenuCommand, QString> cases[] = {
        {MenuCommand::newFolder, NotificationName::tessaplumeFileNewFolder},
        {MenuCommand::quickLook, NotificationName::tessaplumeQuickLook},
        {MenuCommand::getInfo, NotificationName::tessaplumeFileGetInfo},
        {MenuCommand::compress, NotificationName::tessaplumeFileCompress},
        {MenuCommand::share, NotificationName::tessaplumeFileShare},
        {MenuCommand::revealInFileManager, NotificationName::tessaplumeFileRevealInFileManager},
        {MenuCommand::search, NotificationName::tessaplumeToggleSearch},
        {MenuCommand::toggleHidden, NotificationName::tessaplumeToggleHidden},
    };
    for (const auto& [command, name] : cases) {
        posted.clear();
        router->handleMenuCommand(command);
        ASSERT_EQ(posted.size(), 1u) << rawName(command).toStdString();
        EXPECT_EQ(posted[0].name, name);
        EXPECT_EQ(posted[0].panel, PanelID::bottomLeft);
    }
}

TEST_F(WindowCommandRouterTest, MenuCommandsOnTabsAndViews)
{
    const TabStatePtr first = coordinator->activeTab();
    router->handleMenuCommand(MenuCommand::closeTab);
    EXPECT_EQ(coordinator->tabs().size(), 1); // the last tab stays

    router->handleMenuCommand(MenuCommand::newTab);
    ASSERT_EQ(coordinator->tabs().size(), 2);
    EXPECT_NE(coordinator->activeTab(), first);
    router->handleMenuCommand(MenuCommand::nextTab);
    EXPECT_EQ(coordinator->activeTab(), first);
    router->handleMenuCommand(MenuCommand::prevTab);
    EXPECT_NE(coordinator->activeTab(), first);
    router->handleMenuCommand(MenuCommand::closeTab);
    EXPECT_EQ(coordinator->tabs(), NavigationCoordinator::TabList{first});

    keyWindow = KeyWindowKind::compare;
    router->handleMenuCommand(MenuCommand::closeTab);
    EXPECT_EQ(compareCloses, 1);
    keyWindow = KeyWindowKind::main;

    router->handleMenuCommand(MenuCommand::viewIcon);
    EXPECT_EQ(first->viewMode(), FileListViewMode::icon);
    router->handleMenuCommand(MenuCommand::viewList);
    EXPECT_EQ(first->viewMode(), FileListViewMode::list);

    // Select all goes to the focused view except in the column browser.
    router->handleMenuCommand(MenuCommand::selectAll);
    EXPECT_EQ(editActions, std::vector<StandardEditAction>{StandardEditAction::selectAll});
    EXPECT_TRUE(posted.empty());
    router->handleMenuCommand(MenuCommand::viewColumn);
    router->handleMenuCommand(MenuCommand::selectAll);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, NotificationName::tessaplumeSelectAll);
    EXPECT_EQ(editActions.size(), 1u);
    // With the focus on something that selects nothing, the panel selects its items.
    router->handleMenuCommand(MenuCommand::viewList);
    focusTakesEditActions = false;
    router->handleMenuCommand(MenuCommand::selectAll);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].name, NotificationName::tessaplumeSelectAll);
    EXPECT_EQ(editActions.size(), 2u);

    coordinator->navigate(folder("home/sub"));
    router->handleMenuCommand(MenuCommand::goUp);
    EXPECT_EQ(activeFolder(), folder("home"));
}

TEST_F(WindowCommandRouterTest, RunNotificationsDecodeTheirTextObjects)
{
    router->observeNotifications();
    coordinator->navigate(folder("home/sub"));

    center.post(NotificationName::tessaplumeRunMenuCommand, QStringLiteral("GoUp"));
    center.post(NotificationName::tessaplumeRunMenuCommand,
                QVariant::fromValue(QUuid::createUuid()));
    center.post(NotificationName::tessaplumeRunMenuCommand);
    EXPECT_EQ(activeFolder(), folder("home/sub"));
    center.post(NotificationName::tessaplumeRunMenuCommand, QStringLiteral("goUp"));
    EXPECT_EQ(activeFolder(), folder("home"));

    center.post(NotificationName::tessaplumeRunShortcut, QStringLiteral("fileOpen "));
    center.post(NotificationName::tessaplumeRunShortcut,
                PanelNotificationObject::box(PanelID::left));
    EXPECT_TRUE(posted.empty());
    center.post(NotificationName::tessaplumeRunShortcut, QStringLiteral("fileDeleteImmediately"));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, NotificationName::tessaplumeFileDeleteImmediately);

    center.post(NotificationName::tessaplumeUndo);
    EXPECT_EQ(windowUndos, 1);
}

TEST_F(WindowCommandRouterTest, ExtraMouseButtonsGoBackAndForward)
{
    coordinator->navigate(folder("home/sub"));
    EXPECT_TRUE(router->handleMouseButton(Qt::BackButton));
    EXPECT_EQ(activeFolder(), folder("home"));
    // Consumed even with nothing further back.
    EXPECT_TRUE(router->handleMouseButton(Qt::BackButton));
    EXPECT_EQ(activeFolder(), folder("home"));
    EXPECT_TRUE(router->handleMouseButton(Qt::ForwardButton));
    EXPECT_EQ(activeFolder(), folder("home/sub"));
    EXPECT_FALSE(router->handleMouseButton(Qt::MiddleButton));
    EXPECT_FALSE(router->handleMouseButton(Qt::LeftButton));
}

TEST_F(WindowCommandRouterTest, GoToFoldersOfTheRealHome)
{
    const std::pair<ShortcutAction, QUrl> cases[] = {
        {ShortcutAction::goDocuments, folder("home/Documents")},
        {ShortcutAction::goDownloads, folder("home/Downloads")},
        // The freedesktop places stand in for the Mac's library and application folders.
        {ShortcutAction::goLibrary, QUrl::fromLocalFile(XdgFolders::config())},
        {ShortcutAction::goApplications, QUrl::fromLocalFile(XdgFolders::userApplications())},
        {ShortcutAction::goUtilities, QUrl::fromLocalFile("/usr/share/applications")},
        {ShortcutAction::goHome, folder("home")},
    };
    for (const auto& [action, target] : cases) {
        router->handleShortcut(action);
        EXPECT_EQ(activeFolder(), target) << rawName(action).toStdString();
    }
}

TEST_F(WindowCommandRouterTest, UndoAndTerminal)
{
    editingText = true;
    router->performUndo();
    EXPECT_EQ(editActions, std::vector<StandardEditAction>{StandardEditAction::undo});
    EXPECT_EQ(windowUndos, 0);
    editingText = false;
    router->performUndo();
    EXPECT_EQ(windowUndos, 1);

    coordinator->navigate(folder("home/sub"));
    router->openTerminalAtActiveFolder();
    defaults->set("terminalApp", "kitty");
    router->openTerminalAtActiveFolder();
    defaults->set("terminalApp", "no such terminal");
    router->openTerminalAtActiveFolder();
    const std::vector<std::pair<QUrl, TerminalAppOption>> expected{
        {folder("home/sub"), TerminalAppOption::terminal},
        {folder("home/sub"), TerminalAppOption::kitty},
        {folder("home/sub"), TerminalAppOption::terminal}};
    EXPECT_EQ(terminals, expected);
}

} // namespace
