#pragma once

#include "Domain/Models/FileItem.h"
#include "Features/DragAndDrop/ViewModels/DropController.h"
#include "Domain/Models/PanelID.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

class FileListViewModel;
class NavigationCoordinator;
class SpringLoadController;

// What every local presentation of a folder (list, icon grid) does with its items: open, select,
// rename, Quick Look, drops and spring-loaded folders, all through the tab's model and the
// window's coordinator. A presentation copies these into its own callbacks with `assignTo`.
struct PanelItemCallbacks {
    std::function<void(const FileItem&)> onActivate;
    std::function<void(const QSet<QUrl>&)> onSelectionChange;
    std::function<void()> onSelectAll;
    std::function<void()> onReturnKey;
    std::function<void()> onQuickLook;
    DropController::AcceptFiles onDrop;
    std::function<void(const std::optional<QUrl>&)> onSpringHover;
    std::function<void()> onSpringEnd;
    // A drop that was taken and then failed (dropped content that could not be saved).
    std::function<void(const QString&)> onDropError;
    std::function<void(const QString&)> onRenameDraftChange;
    std::function<void()> onRenameCommit;
    std::function<void()> onRenameCancel;

    // `springLoad` and `coordinator` outlive the presentation; the model may go first.
    static PanelItemCallbacks make(QPointer<FileListViewModel> model,
                                   NavigationCoordinator& coordinator, PanelID panel,
                                   SpringLoadController& springLoad);

    template <typename Callbacks> void assignTo(Callbacks& callbacks) const
    {
        callbacks.onActivate = onActivate;
        callbacks.onSelectionChange = onSelectionChange;
        callbacks.onSelectAll = onSelectAll;
        callbacks.onReturnKey = onReturnKey;
        callbacks.onQuickLook = onQuickLook;
        callbacks.onDrop = onDrop;
        callbacks.onSpringHover = onSpringHover;
        callbacks.onSpringEnd = onSpringEnd;
        callbacks.onDropError = onDropError;
        callbacks.onRenameDraftChange = onRenameDraftChange;
        callbacks.onRenameCommit = onRenameCommit;
        callbacks.onRenameCancel = onRenameCancel;
    }
};
