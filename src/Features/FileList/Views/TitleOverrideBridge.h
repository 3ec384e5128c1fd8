#pragma once

#include "Domain/Models/PanelID.h"

#include <QObject>
#include <QPointer>

class FileListViewModel;
class NavigationCoordinator;

// Puts the whole-computer search title into the window title while the active panel runs such a
// search. Only the active panel's bridge writes, so an inactive panel's search never touches it.
class TitleOverrideBridge : public QObject {
    Q_OBJECT
public:
    TitleOverrideBridge(PanelID panel, FileListViewModel& viewModel,
                        NavigationCoordinator& coordinator, QObject* parent);

    void update();

private:
    PanelID m_panel;
    QPointer<FileListViewModel> m_viewModel;
    NavigationCoordinator& m_coordinator;
};
