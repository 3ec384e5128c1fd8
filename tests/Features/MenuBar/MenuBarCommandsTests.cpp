#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Features/MenuBar/ViewModels/ManualPage.h"
#include "Features/MenuBar/Views/MenuBarCommands.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One row per item: its title key (or "-" for a separator) and the key it shows.
struct Row {
    QString key;
    QKeySequence shortcut;
};

std::vector<Row> rows(const QMenu* menu)
{
    std::vector<Row> result;
    for (const QAction* action : menu->actions())
        result.push_back({action->isSeparator() ? QStringLiteral("-") : action->objectName(),
                          action->shortcut()});
    return result;
}

bool operator==(const Row& a, const Row& b)
{
    return a.key == b.key && a.shortcut == b.shortcut;
}

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.key.toStdString() << " " << row.shortcut.toString().toStdString();
}

QKeySequence keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

class MenuBarCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        defaults = std::make_unique<UserDefaults>(m_scratch->path() + "/defaults.json");
        for (const QString& name :
             {NotificationName::tessaplumeRunMenuCommand, NotificationName::tessaplumeRunShortcut,
              NotificationName::tessaplumeUndo, NotificationName::tessaplumeRedo,
              NotificationName::tessaplumeCheckForUpdates}) {
            center.addObserver(name, &context, [this](const Notification& n) {
                posted.push_back({n.name, n.object.toString()});
            });
        }
    }

    MenuBarCommands::Menus install(QMenuBar& bar)
    {
        MenuBarCommands::Actions actions;
        actions.showCompareWindow = [this] { ++compareShown; };
        actions.openURL = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        return MenuBarCommands::install(bar, actions, &center, defaults.get());
    }

    static QAction* item(const QMenu* menu, const QString& key)
    {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == key)
                return action;
        }
        return nullptr;
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<UserDefaults> defaults;
    NotificationCenter center;
    QObject context;
    std::vector<std::pair<QString, QString>> posted;
    int compareShown = 0;
    std::vector<QUrl> opened;
};

constexpr auto cmd = Qt::ControlModifier;
constexpr auto shiftCmd = Qt::ControlModifier | Qt::ShiftModifier;
constexpr auto optCmd = Qt::ControlModifier | Qt::AltModifier;

TEST_F(MenuBarCommandsTest, MenusItemsAndDefaultKeys)
{
    QMenuBar bar;
    const MenuBarCommands::Menus menus = install(bar);
    QStringList titles;
    for (const QAction* action : bar.actions())
        titles << action->menu()->objectName();
    EXPECT_EQ(titles,
              (QStringList{"menu.file", "menu.edit", "menu.view", "menu.go", "menu.help_menu"}));

    const std::vector<Row> file{
        {"menu.new_window", keys(cmd | Qt::Key_N)},
        {"menu.new_tab", keys(cmd | Qt::Key_T)},
        {"menu.close_tab", keys(cmd | Qt::Key_W)},
        {"-", {}},
        {"menu.new_folder", keys(shiftCmd | Qt::Key_N)},
        {"-", {}},
        {"filelist.menu.open", keys(Qt::NoModifier | Qt::Key_Return)},
        {"filelist.menu.quick_look", keys(Qt::NoModifier | Qt::Key_Space)},
        {"filelist.menu.properties", keys(cmd | Qt::Key_I)},
        {"menu.compare", {}},
        {"-", {}},
        {"filelist.menu.compress", {}},
        {"filelist.menu.share", {}},
        {"-", {}},
        {"filelist.menu.reveal_in_file_manager", {}},
        {"-", {}},
        {"menu.settings", keys(cmd | Qt::Key_Comma)},
        {"menu.quit", keys(cmd | Qt::Key_Q)},
    };
    EXPECT_EQ(rows(menus.file), file);

    const std::vector<Row> edit{
        {"menu.undo", keys(cmd | Qt::Key_Z)},
        {"menu.redo", keys(shiftCmd | Qt::Key_Z)},
        {"-", {}},
        {"filelist.menu.copy", keys(cmd | Qt::Key_C)},
        {"filelist.menu.cut", keys(cmd | Qt::Key_X)},
        {"filelist.menu.paste", keys(cmd | Qt::Key_V)},
        {"menu.paste_move", keys(shiftCmd | Qt::Key_V)},
        {"-", {}},
        {"filelist.menu.duplicate", keys(cmd | Qt::Key_D)},
        {"filelist.menu.rename", keys(Qt::NoModifier | Qt::Key_F2)},
        {"-", {}},
        {"menu.select_all", keys(cmd | Qt::Key_A)},
        {"-", {}},
        {"filelist.menu.move_to_trash", keys(Qt::NoModifier | Qt::Key_Delete)},
        {"menu.delete_immediately", keys(Qt::ShiftModifier | Qt::Key_Delete)},
    };
    EXPECT_EQ(rows(menus.edit), edit);

    const std::vector<Row> view{
        {"menu.view_as_icon", keys(cmd | Qt::Key_1)},
        {"menu.view_as_list", keys(cmd | Qt::Key_2)},
        {"menu.view_as_column", keys(cmd | Qt::Key_3)},
        {"-", {}},
        {"menu.toggle_hidden", keys(cmd | Qt::Key_H)},
        {"shortcuts.toggle_sidebar", keys(Qt::NoModifier | Qt::Key_F9)},
        {"menu.toggle_inspector", keys(Qt::NoModifier | Qt::Key_F11)},
        {"-", {}},
        {"menu.search", keys(cmd | Qt::Key_F)},
        {"menu.reload", keys(Qt::NoModifier | Qt::Key_F5)},
    };
    EXPECT_EQ(rows(menus.view), view);

    const std::vector<Row> go{
        {"menu.go_back", keys(Qt::AltModifier | Qt::Key_Left)},
        {"menu.go_forward", keys(Qt::AltModifier | Qt::Key_Right)},
        {"filelist.menu.go_up", keys(Qt::AltModifier | Qt::Key_Up)},
        {"-", {}},
        {"sidebar.home", keys(shiftCmd | Qt::Key_H)},
        {"sidebar.documents", keys(shiftCmd | Qt::Key_O)},
        {"sidebar.desktop", keys(shiftCmd | Qt::Key_D)},
        {"sidebar.downloads", keys(shiftCmd | Qt::Key_J)},
        {"sidebar.applications", keys(shiftCmd | Qt::Key_A)},
        {"menu.utilities", keys(optCmd | Qt::Key_U)},
        {"menu.library", keys(shiftCmd | Qt::Key_L)},
        {"-", {}},
        {"menu.go_to_folder", keys(cmd | Qt::Key_L)},
        {"-", {}},
        {"menu.previous_tab", keys(cmd | Qt::Key_PageUp)},
        {"menu.next_tab", keys(cmd | Qt::Key_PageDown)},
    };
    EXPECT_EQ(rows(menus.go), go);

    const std::vector<Row> help{
        {"menu.help", keys(Qt::NoModifier | Qt::Key_F1)},
        {"-", {}},
        {"menu.check_for_updates", {}},
    };
    EXPECT_EQ(rows(menus.help), help);
    EXPECT_EQ(menus.checkForUpdates->menuRole(), QAction::ApplicationSpecificRole);

    // The keys of back and forward belong to the toolbar buttons.
    EXPECT_EQ(item(menus.go, "menu.go_back")->shortcutContext(), Qt::WidgetShortcut);
}

TEST_F(MenuBarCommandsTest, ItemsPostTheirCommands)
{
    QMenuBar bar;
    const MenuBarCommands::Menus menus = install(bar);
    item(menus.file, "filelist.menu.properties")->trigger();
    item(menus.edit, "menu.delete_immediately")->trigger();
    item(menus.go, "menu.previous_tab")->trigger();
    item(menus.edit, "menu.undo")->trigger();
    item(menus.edit, "menu.redo")->trigger();
    menus.checkForUpdates->trigger();
    const std::vector<std::pair<QString, QString>> expected{
        {NotificationName::tessaplumeRunMenuCommand, "getInfo"},
        {NotificationName::tessaplumeRunShortcut, "fileDeleteImmediately"},
        {NotificationName::tessaplumeRunMenuCommand, "prevTab"},
        {NotificationName::tessaplumeUndo, ""},
        {NotificationName::tessaplumeRedo, ""},
        {NotificationName::tessaplumeCheckForUpdates, ""},
    };
    EXPECT_EQ(posted, expected);

    // Items without a command of their own change nothing.
    posted.clear();
    item(menus.go, "menu.go_back")->trigger();
    item(menus.go, "menu.go_forward")->trigger();
    EXPECT_TRUE(posted.empty());

    item(menus.file, "menu.compare")->trigger();
    EXPECT_EQ(compareShown, 1);
    defaults->set(Setting::manualHost.key, "https://docs.example.org");
    item(menus.help, "menu.help")->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].scheme(), "https");
    EXPECT_TRUE(opened[0].path().endsWith("/manual/manual.html"));
}

TEST_F(MenuBarCommandsTest, ShortcutItemsShowTheStoredBinding)
{
    defaults->set(ShortcutStore::storageKey(ShortcutAction::fileRename),
                  KeyShortcut{"enter", 0}.toJsonText());
    defaults->set(ShortcutStore::storageKey(ShortcutAction::fileCopy),
                  KeyShortcut{"k", KeyShortcut::command | KeyShortcut::function}.toJsonText());
    defaults->set(ShortcutStore::storageKey(ShortcutAction::goHome),
                  KeyShortcut{"hx", KeyShortcut::control | KeyShortcut::option}.toJsonText());
    defaults->set(ShortcutStore::storageKey(ShortcutAction::fileCut),
                  KeyShortcut{"", 0}.toJsonText());
    QMenuBar bar;
    const MenuBarCommands::Menus menus = install(bar);
    EXPECT_EQ(item(menus.edit, "filelist.menu.rename")->shortcut(),
              keys(Qt::NoModifier | Qt::Key_Return));
    EXPECT_EQ(item(menus.edit, "filelist.menu.copy")->shortcut(), keys(cmd | Qt::Key_K));
    EXPECT_EQ(item(menus.go, "sidebar.home")->shortcut(),
              keys(Qt::MetaModifier | Qt::AltModifier | Qt::Key_H));
    QAction* cut = item(menus.edit, "filelist.menu.cut");
    EXPECT_TRUE(cut->shortcut().isEmpty());
    cut->trigger();
    EXPECT_EQ(posted, (std::vector<std::pair<QString, QString>>{
                          {NotificationName::tessaplumeRunShortcut, "fileCut"}}));
}

TEST(ManualPageTest, KoreanHasItsOwnPageAndOnlyHttpsHostsCount)
{
    const QString host = QStringLiteral("https://docs.example.org");
    struct Case {
        QString language;
        QString host;
        std::optional<QUrl> expected;
    };
    const Case cases[] = {
        {"ko", host, QUrl(host + "/manual/manual.html")},
        {"en", host, QUrl(host + "/en/manual/manual.html")},
        {"ja", host, QUrl(host + "/en/manual/manual.html")},
        {"", host, QUrl(host + "/en/manual/manual.html")},
        {"en", "https://docs.example.org/", QUrl("https://docs.example.org/en/manual/manual.html")},
        {"en", "http://docs.example.org", std::nullopt},
        {"en", "file:///etc", std::nullopt},
        {"en", "not a url", std::nullopt},
        {"en", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ManualPage::url(c.language, c.host), c.expected) << c.host.toStdString();
}

} // namespace
