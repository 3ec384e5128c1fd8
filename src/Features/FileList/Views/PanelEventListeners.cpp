/*
 * Ties one tab's view to the rest of the app. Panel notifications pass through `listen`, which
 * drops those meant for another panel, and end in a call on the model or in one of the host's
 * hooks. Signals from the model, the tab and the stored defaults run the other way and update the
 * coordinator, the folder's view preference and the state of the fixed shortcut. The object is a
 * child of the view and holds the model weakly, so handlers test the model before using it.
 */
#include "Features/FileList/Views/PanelEventListeners.h"

#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/TitleOverrideBridge.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QShortcut>
#include <QWidget>

namespace {

const QKeySequence fixedGoToFolderKey(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier,
                                                      Qt::Key_G));

} // namespace

PanelEventListeners::PanelEventListeners(QWidget* view, PanelID panel, TabStatePtr tab,
                                         FileListViewModel& model,
                                         NavigationCoordinator& coordinator, UserDefaults& defaults,
                                         Hooks hooks)
    : QObject(view)
    , m_panel(panel)
    , m_tab(std::move(tab))
    , m_model(&model)
    , m_coordinator(coordinator)
    , m_defaults(defaults)
    , m_hooks(std::move(hooks))
{
    using namespace NotificationName;
    listen(tessaplumeToggleSearch, [this](const QVariantMap&) { m_model->toggleSearch(); });
    listen(tessaplumeGoToFolder, [this](const QVariantMap&) {
        if (m_hooks.showGoToFolder)
            m_hooks.showGoToFolder();
    });
    listen(tessaplumeQuickLook, [this](const QVariantMap&) { m_model->quickLookSelected(); });
    listen(tessaplumeSearchByTag, [this](const QVariantMap& info) {
        const QVariant tag = info.value(QStringLiteral("tagName"));
        // A missing `tagName` gives an invalid variant, whose type is not a string, so such a
        // notification is ignored instead of starting a search for an empty tag.
        if (tag.typeId() == QMetaType::QString)
            m_model->startSearchByTag(tag.toString());
    });
    listen(tessaplumeLoadSmartFolder, [this](const QVariantMap& info) {
        const QVariant id = info.value(QStringLiteral("folderID"));
        if (id.typeId() == QMetaType::QUuid && m_hooks.loadSmartFolder)
            m_hooks.loadSmartFolder(id.toUuid());
    });

    // The fixed key works in the focused panel whatever the menu command is bound to; while the
    // menu command holds the same key it answers instead, so the two never compete.
    m_goToFolderKey =
        new QShortcut(fixedGoToFolderKey, view, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(m_goToFolderKey, &QShortcut::activated, this, [this] {
        if (m_hooks.showGoToFolder)
            m_hooks.showGoToFolder();
    });
    // `changed` reports later edits only, so the shortcut's first state has to be worked out here.
    updateHiddenKey();
    connect(&defaults, &UserDefaults::changed, this, [this] { updateHiddenKey(); });

    // An emptied selection must not activate the panel: otherwise clearing the list of an inactive
    // panel would take the focus away from the one in use.
    connect(&model, &FileListViewModel::selectedItemIDsChanged, this, [this] {
        if (m_model && m_model->selectionCount() > 0
            && m_coordinator.activePanel() != m_panel)
            m_coordinator.setActivePanel(m_panel);
    });
    connect(m_tab.get(), &TabState::viewModeChanged, this, [this] {
        if (!m_model || !m_model->preferenceRepository())
            return;
        // The stored mode is that of the panel's active tab, or list when the panel has none, and
        // it is stored for the folder the model currently shows.
        const TabStatePtr active = m_coordinator.activeTab(m_panel);
        const FileListViewMode mode = active ? active->viewMode() : FileListViewMode::list;
        m_model->preferenceRepository()->set(mode, m_model->currentURL());
    });
    new TitleOverrideBridge(panel, model, coordinator, this);
}

// Does the panel and model checks for every action registered through it, so an action may use
// `m_model` directly. Hooks are not covered and are tested by the actions that call them.
void PanelEventListeners::listen(const QString& name,
                                 std::function<void(const QVariantMap&)> action)
{
    NotificationCenter::defaultCenter().addObserver(
        name, this, [this, action = std::move(action)](const Notification& notification) {
            if (PanelNotificationObject::unbox(notification.object) != m_panel || !m_model)
                return;
            action(notification.userInfo);
        });
}

void PanelEventListeners::updateHiddenKey()
{
    const std::optional<QKeySequence> menuKey = KeyShortcutKeys::keyEquivalent(
        ShortcutStore::current(ShortcutAction::goToFolder, m_defaults));
    // With no key bound to the menu command `menuKey` is empty, which compares unequal to the
    // fixed key, so the shortcut stays enabled.
    m_goToFolderKey->setEnabled(menuKey != fixedGoToFolderKey);
}
