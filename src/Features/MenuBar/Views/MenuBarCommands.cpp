#include "Features/MenuBar/Views/MenuBarCommands.h"

#include "Common/Utilities/FixedShortcuts.h"
#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Domain/Support/Localization.h"
#include "Features/MenuBar/ViewModels/ManualPage.h"
#include "Infrastructure/FileSystem/XdgFolders.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

QString title(const char* key)
{
    // Texts are ours, but an "&" must show as itself rather than mark a mnemonic.
    return L10n::text(key).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

class MenuBuilder {
public:
    MenuBuilder(NotificationCenter& center, const UserDefaults& defaults)
        : m_center(center)
        , m_defaults(defaults)
    {
    }

    QAction* item(QMenu* menu, const char* titleKey, const std::optional<QKeySequence>& key,
                  std::function<void()> perform)
    {
        QAction* action = menu->addAction(title(titleKey));
        action->setObjectName(QString::fromLatin1(titleKey));
        if (key)
            action->setShortcut(*key);
        QObject::connect(action, &QAction::triggered, menu,
                         [perform = std::move(perform)] { perform(); });
        return action;
    }

    QAction* commandItem(QMenu* menu, MenuCommand command, const char* titleKey,
                         const std::optional<QKeySequence>& key)
    {
        NotificationCenter* center = &m_center;
        return item(menu, titleKey, key, [center, command] {
            center->post(NotificationName::tessaplumeRunMenuCommand, rawName(command));
        });
    }

    // A command whose keys are fixed: all of them act, the first one is shown.
    QAction* commandItem(QMenu* menu, MenuCommand command, const char* titleKey, FixedCommand fixed)
    {
        QAction* action = commandItem(menu, command, titleKey, std::nullopt);
        action->setShortcuts(FixedShortcuts::keys(fixed));
        return action;
    }

    QAction* shortcutItem(QMenu* menu, ShortcutAction shortcut, const char* titleKey)
    {
        NotificationCenter* center = &m_center;
        const UserDefaults* defaults = &m_defaults;
        auto keyOf = [defaults, shortcut] {
            return KeyShortcutKeys::keyEquivalent(ShortcutStore::current(shortcut, *defaults))
                .value_or(QKeySequence());
        };
        QAction* action = item(menu, titleKey, keyOf(), [center, shortcut] {
            center->post(NotificationName::tessaplumeRunShortcut, rawName(shortcut));
        });
        // A binding changed in the settings shows at once.
        QObject::connect(defaults, &UserDefaults::changed, action,
                         [action, shortcut, keyOf](const QString& key) {
                             if (key == ShortcutStore::storageKey(shortcut))
                                 action->setShortcut(keyOf());
                         });
        return action;
    }

    // An item that only shows its key: the key belongs to a toolbar button of the window, so the
    // item's shortcut works only inside the open menu and never competes with the button.
    QAction* displayItem(QMenu* menu, const char* titleKey, const QKeySequence& key,
                         std::function<void()> perform)
    {
        QAction* action = item(menu, titleKey, key, std::move(perform));
        action->setShortcutContext(Qt::WidgetShortcut);
        return action;
    }

private:
    NotificationCenter& m_center;
    const UserDefaults& m_defaults;
};

} // namespace

MenuBarCommands::Menus MenuBarCommands::install(QMenuBar& menuBar, Actions actions,
                                                      NotificationCenter* notifications,
                                                      const UserDefaults* defaults)
{
    NotificationCenter& center =
        notifications ? *notifications : NotificationCenter::defaultCenter();
    const UserDefaults& settings = defaults ? *defaults : UserDefaults::standard();
    MenuBuilder build(center, settings);
    using C = MenuCommand;
    using F = FixedCommand;
    using A = ShortcutAction;
    Menus menus;

    menus.file = menuBar.addMenu(title("menu.file"));
    menus.file->setObjectName(QStringLiteral("menu.file"));
    // One window per process: New Window brings it to the front, from any window of the app.
    QAction* newWindow =
        build.item(menus.file, "menu.new_window", FixedShortcuts::key(F::newWindow),
                   [show = actions.showMainWindow] {
                       if (show)
                           show();
                   });
    build.commandItem(menus.file, C::newTab, "menu.new_tab", F::newTab);
    build.commandItem(menus.file, C::closeTab, "menu.close_tab", F::closeTab);
    menus.file->addSeparator();
    build.commandItem(menus.file, C::newFolder, "menu.new_folder", F::newFolder);
    menus.file->addSeparator();
    build.shortcutItem(menus.file, A::fileOpen, "filelist.menu.open");
    build.commandItem(menus.file, C::quickLook, "filelist.menu.quick_look", F::quickLook);
    build.commandItem(menus.file, C::getInfo, "filelist.menu.properties", F::getInfo);
    build.item(menus.file, "menu.compare", std::nullopt, [show = actions.showCompareWindow] {
        if (show)
            show();
    })->setEnabled(bool(actions.showCompareWindow));
    menus.file->addSeparator();
    build.commandItem(menus.file, C::compress, "filelist.menu.compress", std::nullopt);
    build.commandItem(menus.file, C::share, "filelist.menu.share", std::nullopt);
    menus.file->addSeparator();
    build.commandItem(menus.file, C::revealInFileManager, "filelist.menu.reveal_in_file_manager",
                      std::nullopt);
    // Linux has no application menu: Settings and Quit sit at the end of File, where GNOME and
    // KDE applications put them.
    menus.file->addSeparator();
    menus.settings = build.item(menus.file, "menu.settings", FixedShortcuts::key(F::settings),
                                [show = actions.showSettings] {
                                    if (show)
                                        show();
                                });
    menus.settings->setMenuRole(QAction::PreferencesRole);
    menus.quit =
        build.item(menus.file, "menu.quit", FixedShortcuts::key(F::quit), [quit = actions.quit] {
            if (quit)
                quit();
            else
                QCoreApplication::quit();
        });
    menus.quit->setMenuRole(QAction::QuitRole);

    menus.edit = menuBar.addMenu(title("menu.edit"));
    menus.edit->setObjectName(QStringLiteral("menu.edit"));
    // Both name the step they take back or do again; the window keeps their titles current.
    build.item(menus.edit, "menu.undo", FixedShortcuts::key(F::undo),
               [&center] { center.post(NotificationName::tessaplumeUndo); });
    QAction* redo = build.item(menus.edit, "menu.redo", std::nullopt,
                               [&center] { center.post(NotificationName::tessaplumeRedo); });
    redo->setShortcuts(FixedShortcuts::keys(F::redo));
    menus.edit->addSeparator();
    build.shortcutItem(menus.edit, A::fileCopy, "filelist.menu.copy");
    build.shortcutItem(menus.edit, A::fileCut, "filelist.menu.cut");
    build.shortcutItem(menus.edit, A::filePaste, "filelist.menu.paste");
    build.shortcutItem(menus.edit, A::filePasteMove, "menu.paste_move");
    menus.edit->addSeparator();
    build.shortcutItem(menus.edit, A::fileDuplicate, "filelist.menu.duplicate");
    build.shortcutItem(menus.edit, A::fileRename, "filelist.menu.rename");
    menus.edit->addSeparator();
    build.commandItem(menus.edit, C::selectAll, "menu.select_all", F::selectAll);
    menus.edit->addSeparator();
    build.shortcutItem(menus.edit, A::fileMoveToTrash, "filelist.menu.move_to_trash");
    build.shortcutItem(menus.edit, A::fileDeleteImmediately, "menu.delete_immediately");

    menus.view = menuBar.addMenu(title("menu.view"));
    menus.view->setObjectName(QStringLiteral("menu.view"));
    // One of the three is the active tab's mode; the window marks which.
    auto* viewModes = new QActionGroup(menus.view);
    for (QAction* mode :
         {build.commandItem(menus.view, C::viewIcon, "menu.view_as_icon", F::viewIcon),
          build.commandItem(menus.view, C::viewList, "menu.view_as_list", F::viewList),
          build.commandItem(menus.view, C::viewColumn, "menu.view_as_column", F::viewColumn)}) {
        mode->setCheckable(true);
        viewModes->addAction(mode);
    }
    menus.view->addSeparator();
    build.commandItem(menus.view, C::toggleHidden, "menu.toggle_hidden", F::toggleHidden);
    build.shortcutItem(menus.view, A::toggleSidebar, "shortcuts.toggle_sidebar");
    build.item(menus.view, "menu.toggle_inspector", FixedShortcuts::key(F::toggleInspector),
               [toggle = actions.toggleInspector] {
                   if (toggle)
                       toggle();
               })
        ->setEnabled(bool(actions.toggleInspector));
    menus.view->addSeparator();
    build.commandItem(menus.view, C::search, "menu.search", F::search);
    build.item(menus.view, "menu.reload", FixedShortcuts::key(F::reload),
               [&center] { center.post(NotificationName::tessaplumeReloadPanels); });

    menus.go = menuBar.addMenu(title("menu.go"));
    menus.go->setObjectName(QStringLiteral("menu.go"));
    const auto run = [](std::function<void()> perform) {
        return [perform = std::move(perform)] {
            if (perform)
                perform();
        };
    };
    build.displayItem(menus.go, "menu.go_back", FixedShortcuts::key(F::goBack), run(actions.goBack))
        ->setEnabled(bool(actions.goBack));
    build.displayItem(menus.go, "menu.go_forward", FixedShortcuts::key(F::goForward),
                      run(actions.goForward))
        ->setEnabled(bool(actions.goForward));
    build.commandItem(menus.go, C::goUp, "filelist.menu.go_up", F::goUp);
    menus.go->addSeparator();
    build.shortcutItem(menus.go, A::goHome, "sidebar.home");
    // A user folder of another name than the English default is named as the desktop named it.
    const auto userFolderItem = [&](ShortcutAction action, const char* titleKey,
                                    XdgFolders::UserFolder folder) {
        QAction* item = build.shortcutItem(menus.go, action, titleKey);
        // A folder's name is outside text: an "&" in it is no mnemonic.
        if (const QString own = XdgFolders::userFolderTitle(folder, QString()); !own.isEmpty())
            item->setText(QString(own).replace(u'&', QStringLiteral("&&")));
    };
    userFolderItem(A::goDocuments, "sidebar.documents", XdgFolders::UserFolder::documents);
    userFolderItem(A::goDesktop, "sidebar.desktop", XdgFolders::UserFolder::desktop);
    userFolderItem(A::goDownloads, "sidebar.downloads", XdgFolders::UserFolder::downloads);
    build.shortcutItem(menus.go, A::goApplications, "sidebar.applications");
    build.shortcutItem(menus.go, A::goUtilities, "menu.utilities");
    build.shortcutItem(menus.go, A::goLibrary, "menu.library");
    menus.go->addSeparator();
    build.shortcutItem(menus.go, A::goToFolder, "menu.go_to_folder");
    menus.go->addSeparator();
    build.commandItem(menus.go, C::prevTab, "menu.previous_tab", F::previousTab);
    build.commandItem(menus.go, C::nextTab, "menu.next_tab", F::nextTab);

    menus.help = menuBar.addMenu(title("menu.help_menu"));
    menus.help->setObjectName(QStringLiteral("menu.help_menu"));
    QAction* help =
        build.item(menus.help, "menu.help", FixedShortcuts::key(F::help),
                   [&settings, open = actions.openURL, bar = QPointer<QMenuBar>(&menuBar)] {
                       openManual(settings, open, bar ? bar->window() : nullptr);
                   });
    menus.help->addSeparator();
    menus.checkForUpdates =
        build.item(menus.help, "menu.check_for_updates", std::nullopt,
                   [&center] { center.post(NotificationName::tessaplumeCheckForUpdates); });
    menus.checkForUpdates->setMenuRole(QAction::ApplicationSpecificRole);
    // The app's own commands answer their keys in the compare, summary and properties windows
    // too; the others act on the panels and keep to the main window.
    for (QAction* appWide : {newWindow, menus.settings, menus.quit, help})
        appWide->setShortcutContext(Qt::ApplicationShortcut);
    return menus;
}

void MenuBarCommands::openManual(const UserDefaults& defaults,
                                    const std::function<bool(const QUrl&)>& openURL,
                                    QWidget* window)
{
    const std::optional<QUrl> page = ManualPage::currentURL(defaults);
    if (page) {
        AppLog::info(LogCategory::urlAction, QStringLiteral("Opening manual: ") + page->toString());
        if (openURL ? openURL(*page) : WorkspaceOpener::open(*page))
            return;
        AppLog::error(LogCategory::urlAction,
                      QStringLiteral("No program opened the manual: ") + page->toString());
    }
    const std::optional<QString> copy = ManualPage::installedCopy();
    auto* box = new QMessageBox(QMessageBox::Information, L10n::text("help.manual.title"),
                                ManualPage::unavailableText(page, copy), QMessageBox::NoButton,
                                window);
    box->setObjectName(QStringLiteral("manualUnavailable"));
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (copy) {
        QPushButton* show = box->addButton(L10n::text("help.manual.open_copy"),
                                           QMessageBox::ActionRole);
        QObject::connect(show, &QPushButton::clicked, box, [path = *copy] {
            WorkspaceOpener::open(QUrl::fromLocalFile(path));
        });
    }
    box->addButton(L10n::text("common.ok"), QMessageBox::AcceptRole);
    box->open();
}
