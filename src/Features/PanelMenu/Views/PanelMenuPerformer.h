#pragma once

#include "Domain/Models/PanelID.h"
#include "Features/PanelMenu/ViewModels/ContextMenuEntry.h"
#include "Features/PanelMenu/ViewModels/MenuContext.h"
#include "Features/PanelMenu/ViewModels/MenuSelection.h"

#include <QPointer>
#include <QUrl>

class FileListViewModel;
class NavigationCoordinator;
class QMenu;
class QWidget;
class UserDefaults;

// Carries out the entries of a panel's right-click menu: each command goes to the model of the
// folder the menu belongs to (a column's own in the column browser), the window's navigation
// for the panel, or a small service, with the URLs the entry captured. Confirmations and the
// application chooser open over `window`. Main thread.
class PanelMenuPerformer {
public:
    PanelMenuPerformer(FileListViewModel& model, NavigationCoordinator& coordinator, PanelID panel,
                       QWidget* window);

    void perform(const ContextMenuEntry& entry) const;

    // Reads the context of a click on `selection` (no ids for the background), builds the menu
    // and renders it; choosing an entry performs it. The caller pops the menu up. The main
    // thread's part does not grow with the folder or the selection: a big selection is read on
    // the app's own pools, and what only the disk knows (the applications, a lone launcher) on the
    // blocking-work pool, each filling the menu in when it arrives, so the menu is on screen at
    // once on a select-all of a big folder and on a mount that stopped answering.
    static QMenu* menu(MenuContext::Presentation presentation, MenuSelection selection,
                       FileListViewModel& model, NavigationCoordinator& coordinator, PanelID panel,
                       const UserDefaults& defaults, QWidget* parent);

private:
    void openWithOther(const QList<QUrl>& urls) const;
    void confirmEmptyTrash() const;

    QPointer<FileListViewModel> m_model;
    QPointer<NavigationCoordinator> m_coordinator;
    PanelID m_panel;
    QPointer<QWidget> m_window;
};
