#include "Common/Utilities/WindowCommandRouter.h"

#include "Common/Utilities/FootprintsStore.h"
#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Domain/Models/WorkspaceShortcut.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/FileSystem/XdgFolders.h"
#include "Infrastructure/Platform/TerminalLauncher.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Shift, Control, Option and Command: the Option-key workspace switch wants Option alone.
constexpr quint64 mainModifiers =
    KeyShortcut::shift | KeyShortcut::control | KeyShortcut::option | KeyShortcut::command;

QString panelCommandName(ShortcutAction action)
{
    using A = ShortcutAction;
    switch (action) {
    case A::goToFolder:
        return NotificationName::tessaplumeGoToFolder;
    case A::fileCopy:
        return NotificationName::tessaplumeFileCopy;
    case A::fileCut:
        return NotificationName::tessaplumeFileCut;
    case A::filePaste:
        return NotificationName::tessaplumeFilePaste;
    case A::filePasteMove:
        return NotificationName::tessaplumeFilePasteMove;
    case A::fileRename:
        return NotificationName::tessaplumeFileRename;
    case A::fileDuplicate:
        return NotificationName::tessaplumeFileDuplicate;
    case A::fileMoveToTrash:
        return NotificationName::tessaplumeFileMoveToTrash;
    case A::fileDeleteImmediately:
        return NotificationName::tessaplumeFileDeleteImmediately;
    case A::fileOpen:
        return NotificationName::tessaplumeFileOpen;
    default:
        return {};
    }
}

QString panelCommandName(MenuCommand command)
{
    using C = MenuCommand;
    switch (command) {
    case C::newFolder:
        return NotificationName::tessaplumeFileNewFolder;
    case C::quickLook:
        return NotificationName::tessaplumeQuickLook;
    case C::getInfo:
        return NotificationName::tessaplumeFileGetInfo;
    case C::compress:
        return NotificationName::tessaplumeFileCompress;
    case C::share:
        return NotificationName::tessaplumeFileShare;
    case C::revealInFileManager:
        return NotificationName::tessaplumeFileRevealInFileManager;
    case C::search:
        return NotificationName::tessaplumeToggleSearch;
    case C::toggleHidden:
        return NotificationName::tessaplumeToggleHidden;
    default:
        return {};
    }
}

std::optional<StandardEditAction> textEditAction(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::fileCopy:
        return StandardEditAction::copy;
    case ShortcutAction::fileCut:
        return StandardEditAction::cut;
    case ShortcutAction::filePaste:
        return StandardEditAction::paste;
    default:
        return std::nullopt;
    }
}

} // namespace

WindowCommandRouter::WindowCommandRouter(NavigationCoordinator& coordinator, Services services,
                                         WindowCommandHooks hooks, QObject* parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_services(services)
    , m_hooks(std::move(hooks))
    , m_footprints(services.footprints)
{
    if (!m_services.defaults)
        m_services.defaults = &UserDefaults::standard();
    if (!m_services.notifications)
        m_services.notifications = &NotificationCenter::defaultCenter();
}

void WindowCommandRouter::observeNotifications()
{
    NotificationCenter& center = *m_services.notifications;
    center.addObserver(
        NotificationName::tessaplumeRunShortcut, this, [this](const Notification& notification) {
            if (notification.object.typeId() != QMetaType::QString)
                return;
            if (auto action = fromRaw<ShortcutAction>(notification.object.toString()))
                handleShortcut(*action);
        });
    center.addObserver(NotificationName::tessaplumeRunMenuCommand, this,
                       [this](const Notification& notification) {
                           if (notification.object.typeId() != QMetaType::QString)
                               return;
                           if (auto command = fromRaw<MenuCommand>(notification.object.toString()))
                               handleMenuCommand(*command);
                       });
    center.addObserver(NotificationName::tessaplumeUndo, this,
                       [this](const Notification&) { performUndo(); });
    center.addObserver(NotificationName::tessaplumeRedo, this,
                       [this](const Notification&) { performRedo(); });
}

// --- Keys and mouse ---

std::optional<WindowCommandRouter::KeyCommand>
WindowCommandRouter::commandForKey(const QKeyEvent& event) const
{
    if (!mainWindowHasKeyboard() || isEditingText())
        return std::nullopt;
    if (std::optional<QUuid> workspace = workspaceForKey(event))
        return *workspace;
    const std::optional<KeyShortcut> pressed = KeyShortcutKeys::fromEvent(event);
    if (!pressed)
        return std::nullopt;
    if (std::optional<ShortcutAction> action = actionForKey(*pressed))
        return *action;
    const std::optional<HiddenKey> hidden = hiddenKeyFor(*pressed);
    // Going back with Delete is offered only while there is somewhere to go back to; otherwise
    // the key goes on to the focused view.
    if (hidden == HiddenKey::goBack && !m_coordinator.canGoBack())
        return std::nullopt;
    if (hidden == HiddenKey::quickLook && isTypingAName())
        return std::nullopt;
    if (hidden)
        return *hidden;
    return std::nullopt;
}

bool WindowCommandRouter::matchKey(const QKeyEvent& event)
{
    const std::optional<KeyCommand> command = commandForKey(event);
    if (!command) {
        const bool typed = !event.text().isEmpty() && event.text().at(0).isLetterOrNumber()
                           && !(event.modifiers()
                                & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed)
            m_lastTyped.start();
        return false;
    }
    perform(*command);
    return true;
}

bool WindowCommandRouter::isTypingAName() const
{
    return m_lastTyped.isValid() && m_lastTyped.elapsed() < QApplication::keyboardInputInterval();
}

void WindowCommandRouter::perform(const KeyCommand& command)
{
    if (const auto* workspace = std::get_if<QUuid>(&command)) {
        m_services.notifications->post(NotificationName::tessaplumeWorkspaceSwitchTo,
                                       QVariant::fromValue(*workspace));
    } else if (const auto* action = std::get_if<ShortcutAction>(&command)) {
        handleShortcut(*action);
    } else {
        switch (std::get<HiddenKey>(command)) {
        case HiddenKey::goBack:
            if (m_coordinator.canGoBack())
                m_coordinator.goBack();
            break;
        case HiddenKey::openSelection:
            postPanelCommand(NotificationName::tessaplumeFileOpen);
            break;
        case HiddenKey::quickLook:
            postPanelCommand(NotificationName::tessaplumeQuickLook);
            break;
        case HiddenKey::nextLayout:
            if (m_hooks.paneMode && m_hooks.setPaneMode)
                m_hooks.setPaneMode(PaneStartupModes::next(m_hooks.paneMode()));
            break;
        }
    }
}

std::optional<QUuid> WindowCommandRouter::workspaceForKey(const QKeyEvent& event) const
{
    const quint64 modifiers = KeyShortcutKeys::modifierBits(event.modifiers(), event.key());
    if ((modifiers & mainModifiers) != KeyShortcut::option || !m_hooks.workspaces)
        return std::nullopt;
    const std::optional<QChar> key = KeyShortcutKeys::character(event.key());
    if (!key)
        return std::nullopt;
    const std::optional<WorkspaceSnapshot> workspace =
        WorkspaceShortcut::workspace(QString(*key), m_hooks.workspaces());
    if (!workspace)
        return std::nullopt;
    return workspace->id;
}

std::optional<ShortcutAction> WindowCommandRouter::actionForKey(const KeyShortcut& pressed) const
{
    for (ShortcutAction action : allShortcutActions()) {
        if (ShortcutStore::current(action, *m_services.defaults) == pressed)
            return action;
    }
    return std::nullopt;
}

std::optional<WindowCommandRouter::HiddenKey>
WindowCommandRouter::hiddenKeyFor(const KeyShortcut& pressed)
{
    if (pressed == KeyShortcut{KeyName::deleteKey, 0})
        return HiddenKey::goBack;
    if (pressed == KeyShortcut{KeyName::down, KeyShortcut::command | KeyShortcut::function})
        return HiddenKey::openSelection;
    if (pressed == KeyShortcut{QStringLiteral("y"), 0})
        return HiddenKey::quickLook;
    if (pressed == KeyShortcut{QStringLiteral("d"), KeyShortcut::shift | KeyShortcut::command})
        return HiddenKey::nextLayout;
    return std::nullopt;
}

bool WindowCommandRouter::handleMouseButton(Qt::MouseButton button)
{
    if (button == Qt::BackButton) {
        m_coordinator.goBack(m_coordinator.activePanel());
        return true;
    }
    if (button == Qt::ForwardButton) {
        m_coordinator.goForward(m_coordinator.activePanel());
        return true;
    }
    return false;
}

// --- Commands ---

void WindowCommandRouter::handleShortcut(ShortcutAction action)
{
    if (isEditingText() || !mainWindowHasKeyboard()) {
        // The text being edited copies, cuts or pastes; nothing else reaches a panel meanwhile.
        if (isEditingText()) {
            if (std::optional<StandardEditAction> edit = textEditAction(action))
                sendEditAction(*edit);
        }
        return;
    }

    if (std::optional<PaneStartupMode> mode = ShortcutActions::paneMode(action)) {
        if (m_hooks.setPaneMode)
            m_hooks.setPaneMode(*mode);
        return;
    }
    const QString panelCommand = panelCommandName(action);
    if (!panelCommand.isEmpty()) {
        postPanelCommand(panelCommand);
        return;
    }

    using A = ShortcutAction;
    switch (action) {
    case A::switchPanel:
        switchPanel(true);
        break;
    case A::switchPanelReverse:
        switchPanel(false);
        break;
    case A::toggleSidebar:
        if (m_hooks.toggleSidebar)
            m_hooks.toggleSidebar();
        break;
    case A::goHome:
        navigateInHome({});
        break;
    // The user folders by the names the desktop gave them, in the user's language.
    case A::goDocuments:
        m_coordinator.navigate(
            QUrl::fromLocalFile(XdgFolders::userFolder(XdgFolders::UserFolder::documents)));
        break;
    case A::goDesktop:
        m_coordinator.navigate(
            QUrl::fromLocalFile(XdgFolders::userFolder(XdgFolders::UserFolder::desktop)));
        break;
    case A::goDownloads:
        m_coordinator.navigate(
            QUrl::fromLocalFile(XdgFolders::userFolder(XdgFolders::UserFolder::downloads)));
        break;
    // The freedesktop places: this user's and the system's applications, the settings folder.
    case A::goApplications:
        m_coordinator.navigate(QUrl::fromLocalFile(XdgFolders::userApplications()));
        break;
    case A::goUtilities:
        m_coordinator.navigate(QUrl::fromLocalFile(XdgFolders::systemApplications()));
        break;
    case A::goLibrary:
        m_coordinator.navigate(QUrl::fromLocalFile(XdgFolders::config()));
        break;
    default:
        break;
    }
}

void WindowCommandRouter::handleMenuCommand(MenuCommand command)
{
    const KeyWindowKind keyWindow = m_hooks.keyWindow ? m_hooks.keyWindow() : KeyWindowKind::main;
    if (command == MenuCommand::closeTab && keyWindow == KeyWindowKind::compare) {
        if (m_hooks.closeCompareWindow)
            m_hooks.closeCompareWindow();
        return;
    }
    if (command == MenuCommand::selectAll && isEditingText()) {
        sendEditAction(StandardEditAction::selectAll);
        return;
    }
    if (!mainWindowHasKeyboard())
        return;

    const PanelID panel = m_coordinator.activePanel();
    const QString panelCommand = panelCommandName(command);
    if (!panelCommand.isEmpty()) {
        m_services.notifications->post(panelCommand, PanelNotificationObject::box(panel));
        return;
    }

    using C = MenuCommand;
    switch (command) {
    case C::newTab:
        m_coordinator.newTab(std::nullopt, panel);
        break;
    case C::closeTab:
        // A panel keeps its last tab.
        if (m_coordinator.tabs(panel).size() >= 2)
            m_coordinator.closeActiveTab(panel);
        break;
    case C::selectAll: {
        // The focused view selects its own items; with the focus on nothing that selects (a
        // button, the path bar), the active panel's items are meant.
        const TabStatePtr tab = m_coordinator.activeTab(panel);
        if ((tab && tab->viewMode() == FileListViewMode::column)
            || !sendEditAction(StandardEditAction::selectAll))
            m_services.notifications->post(NotificationName::tessaplumeSelectAll,
                                           PanelNotificationObject::box(panel));
        break;
    }
    case C::viewIcon:
        setActiveViewMode(FileListViewMode::icon);
        break;
    case C::viewList:
        setActiveViewMode(FileListViewMode::list);
        break;
    case C::viewColumn:
        setActiveViewMode(FileListViewMode::column);
        break;
    case C::goUp:
        m_coordinator.goUp(panel);
        break;
    case C::nextTab:
        m_coordinator.nextTab(panel);
        break;
    case C::prevTab:
        m_coordinator.previousTab(panel);
        break;
    default:
        break;
    }
}

void WindowCommandRouter::postPanelCommand(const QString& name)
{
    m_services.notifications->post(name, PanelNotificationObject::box(m_coordinator.activePanel()));
}

void WindowCommandRouter::performUndo()
{
    if (isEditingText()) {
        sendEditAction(StandardEditAction::undo);
        return;
    }
    if (m_footprints && m_footprints->canUndo()) {
        m_footprints->undoTop();
        return;
    }
    if (m_hooks.undoInWindow)
        m_hooks.undoInWindow();
}

void WindowCommandRouter::performRedo()
{
    if (isEditingText()) {
        sendEditAction(StandardEditAction::redo);
        return;
    }
    // File operations have no redo: their journal only goes back.
    if (m_hooks.redoInWindow)
        m_hooks.redoInWindow();
}

void WindowCommandRouter::openTerminalAtActiveFolder()
{
    const TabStatePtr tab = m_coordinator.activeTab(m_coordinator.activePanel());
    if (!tab)
        return;
    const QString raw = UserSetting::text(Setting::terminalApp, *m_services.defaults);
    const TerminalAppOption option =
        fromRaw<TerminalAppOption>(raw).value_or(TerminalAppOption::terminal);
    if (m_hooks.openTerminal)
        m_hooks.openTerminal(tab->history().current, option);
    else
        TerminalLauncher().open(tab->history().current, option);
}

// --- Helpers ---

bool WindowCommandRouter::mainWindowHasKeyboard() const
{
    if (!m_hooks.keyWindow)
        return true;
    const KeyWindowKind kind = m_hooks.keyWindow();
    return kind == KeyWindowKind::main || kind == KeyWindowKind::none;
}

bool WindowCommandRouter::isEditingText() const
{
    return m_hooks.isEditingText && m_hooks.isEditingText();
}

bool WindowCommandRouter::sendEditAction(StandardEditAction action) const
{
    return m_hooks.sendEditAction && m_hooks.sendEditAction(action);
}

void WindowCommandRouter::switchPanel(bool forward)
{
    const QList<PanelID> visible = m_hooks.paneMode
                                       ? PaneStartupModes::visiblePanels(m_hooks.paneMode())
                                       : QList<PanelID>(allPanelIDs.begin(), allPanelIDs.end());
    const qsizetype count = visible.size();
    const qsizetype index = visible.indexOf(m_coordinator.activePanel());
    if (index < 0) {
        m_coordinator.setActivePanel(visible.first());
        return;
    }
    const qsizetype next = forward ? (index + 1) % count : (index - 1 + count) % count;
    m_coordinator.setActivePanel(visible.at(next));
}

void WindowCommandRouter::navigateInHome(const QString& relativePath)
{
    QString path = NavigationCoordinator::homeFolderURL().toLocalFile();
    if (!relativePath.isEmpty())
        path += QLatin1Char('/') + relativePath;
    m_coordinator.navigate(QUrl::fromLocalFile(path));
}

void WindowCommandRouter::setActiveViewMode(FileListViewMode mode)
{
    // The tab's setter ignores the mode it already has.
    if (const TabStatePtr tab = m_coordinator.activeTab(m_coordinator.activePanel()))
        tab->setViewMode(mode);
}
