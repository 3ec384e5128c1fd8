/*
 * Turns notifications aimed at one panel into calls on that panel's remote view model. The
 * constructor registers an action for each command name through `listen`, which wraps it in two
 * checks at delivery: the notification must carry this panel's ID, and the model must still exist.
 * Some actions run inside the notification, while paste, new folder and opening a folder go
 * through `inTask` to a later turn of the main loop. Both routes hold the model weakly, so a
 * command that arrives or runs after the model is gone does nothing.
 */
#include "Features/RemoteBrowser/Views/RemoteFileOperationListeners.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

namespace {

// Starts `work` on a later turn of the main loop, so the command returns at once.
void inTask(QObject* context, std::function<void(RemoteBrowserViewModel&)> work,
            RemoteBrowserViewModel& model)
{
    // Qt drops the queued call if `context` is destroyed first, and the QPointer covers the model
    // going first, so neither has to outlive the wait.
    QMetaObject::invokeMethod(
        context,
        [work = std::move(work), model = QPointer(&model)] {
            if (model)
                work(*model);
        },
        Qt::QueuedConnection);
}

} // namespace

RemoteFileOperationListeners::RemoteFileOperationListeners(RemoteBrowserViewModel* viewModel,
                                                           NavigationCoordinator* coordinator,
                                                           PanelID panelID, QObject* parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_coordinator(coordinator)
    , m_panelID(panelID)
{
    using namespace NotificationName;
    listen(tessaplumeFileCopy,
           [](RemoteBrowserViewModel& model) { model.copySelectedToClipboard(); });
    const auto paste = [this](RemoteBrowserViewModel& model) {
        inTask(
            this, [](RemoteBrowserViewModel& m) { m.paste(); }, model);
    };
    // A paste into a remote folder is always a copy.
    listen(tessaplumeFilePaste, paste);
    listen(tessaplumeFilePasteMove, paste);
    listen(tessaplumeFileNewFolder, [this](RemoteBrowserViewModel& model) {
        inTask(
            this, [](RemoteBrowserViewModel& m) { m.createNewFolder(); }, model);
    });
    // Rename needs exactly one selected entry; with none or several the command does nothing.
    listen(tessaplumeFileRename, [](RemoteBrowserViewModel& model) {
        const QList<RemoteFileEntry> selected = model.selectedEntries();
        if (selected.size() == 1)
            model.setPendingRename(selected.first());
    });
    // Shared by both delete commands. An empty selection leaves the pending deletion untouched
    // instead of setting an empty one.
    const auto confirmDeletion = [](RemoteBrowserViewModel& model) {
        const QList<RemoteFileEntry> selected = model.selectedEntries();
        if (!selected.isEmpty())
            model.setPendingDelete(selected);
    };
    listen(tessaplumeFileMoveToTrash, confirmDeletion);
    listen(tessaplumeFileDeleteImmediately, confirmDeletion);
    listen(tessaplumeToggleHidden, [](RemoteBrowserViewModel& model) {
        model.setShowHiddenFiles(!model.showHiddenFiles());
    });
    listen(tessaplumeFileOpen, [this](RemoteBrowserViewModel& model) {
        const QList<RemoteFileEntry> selected = model.selectedEntries();
        if (selected.size() != 1 || !selected.first().isDirectory)
            return;
        // The path is copied now, so a selection that changes before the queued call runs cannot
        // change which folder opens.
        const QString path = selected.first().path;
        inTask(
            this, [path](RemoteBrowserViewModel& m) { m.navigate(path); }, model);
    });
}

void RemoteFileOperationListeners::listen(const QString& name,
                                          std::function<void(RemoteBrowserViewModel&)> action)
{
    // The model is tested when a notification arrives, not when the action is registered, so this
    // object may outlive it.
    NotificationCenter::defaultCenter().addObserver(
        name, this, [this, action = std::move(action)](const Notification& notification) {
            if (PanelNotificationObject::unbox(notification.object) != m_panelID || !m_viewModel)
                return;
            action(*m_viewModel);
        });
}
