/*
 * Builds the callbacks a folder presentation runs for its items, each a small closure over the
 * tab's model, the coordinator, the panel or the spring-load controller. The model is held weakly
 * and tested on each call, since it may be destroyed first; the other two are held as plain
 * pointers and must outlive the callbacks.
 */
#include "Features/FileList/Views/PanelItemCallbacks.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/PathBar/ViewModels/SpringLoadController.h"

#include <QApplication>
#include <QTimer>

PanelItemCallbacks PanelItemCallbacks::make(QPointer<FileListViewModel> model,
                                            NavigationCoordinator& coordinator, PanelID panel,
                                            SpringLoadController& springLoad)
{
    NavigationCoordinator* navigation = &coordinator;
    SpringLoadController* spring = &springLoad;
    PanelItemCallbacks c;
    c.onActivate = [model, panel, navigation](const FileItem& item) {
        if (!model)
            return;
        model->open(item, *navigation, panel);
        navigation->setActivePanel(panel);
    };
    c.onSelectionChange = [model](const QSet<QUrl>& selection) {
        // Writing back a selection the model already holds is skipped, so a view that echoes the
        // model's own change doesn't start another round. Comparing counts first spares the set
        // comparison when the sizes differ.
        if (model
            && (model->selectionCount() != selection.size()
                || model->selectedItemIDs() != selection))
            model->setSelectedItemIDs(selection);
    };
    c.onSelectAll = [model] {
        if (model && !model->selectsWholeListing())
            model->selectAll();
    };
    c.onReturnKey = [model] {
        if (model)
            model->startRename();
    };
    c.onQuickLook = [model] {
        if (model)
            model->quickLookSelected();
    };
    c.onDrop = [model, navigation, panel](const QList<QUrl>& urls, const QUrl& destination,
                                          FileDropAction action) {
        if (model)
            model->acceptDrop(urls, destination, action);
        navigation->setActivePanel(panel);
    };
    c.onSpringHover = [model, spring, navigation, panel](const std::optional<QUrl>& folder) {
        if (!model)
            return;
        // The closure runs when the hovered folder springs open, so it takes what it needs by
        // value and doesn't touch the model.
        spring->hover(folder, model->currentURL(), [navigation, panel](const QUrl& target) {
            navigation->springOpen(target, panel);
            navigation->setActivePanel(panel);
        });
    };
    c.onDropError = [model](const QString& message) {
        if (model)
            model->setErrorMessage(message);
    };
    c.onSpringEnd = [spring] {
        spring->leaveFolder();
        spring->setSuppressedUntilLeave(false);
    };
    c.onRenameDraftChange = [model](const QString& draft) {
        if (model)
            model->setRenameDraft(draft);
    };
    c.onRenameCommit = [model] {
        // The commit waits for the next turn of the event loop, so it doesn't run inside the
        // editor's own callback. With the model as the timer's context, the call is dropped if the
        // model dies first, which is why the inner closure needs no test.
        if (model)
            QTimer::singleShot(0, model, [model] { model->commitRename(); });
    };
    c.onRenameCancel = [model] {
        if (!model)
            return;
        model->setRenamingItemID(std::nullopt);
        model->setRenameDraft(QString());
    };
    return c;
}
