#pragma once

#include "Domain/Models/PanelID.h"

#include <QObject>
#include <QPointer>

class NavigationCoordinator;
class RemoteBrowserViewModel;

// Carries out the app's file commands (copy, paste, paste-and-move, new folder, rename, move to
// Trash, delete immediately, open) on a remote panel's model when the command's object is this
// panel; commands for other panels are ignored. Remote entries are never trashed: both delete
// commands ask for confirmation. Main thread only; lives as long as its parent.
class RemoteFileOperationListeners : public QObject {
    Q_OBJECT
public:
    RemoteFileOperationListeners(RemoteBrowserViewModel* viewModel,
                                 NavigationCoordinator* coordinator, PanelID panelID,
                                 QObject* parent = nullptr);

private:
    void listen(const QString& name, std::function<void(RemoteBrowserViewModel&)> action);

    QPointer<RemoteBrowserViewModel> m_viewModel;
    QPointer<NavigationCoordinator> m_coordinator;
    PanelID m_panelID;
};
