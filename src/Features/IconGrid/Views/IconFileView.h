#pragma once

#include "Domain/Models/PanelID.h"
#include "Features/IconGrid/Views/IconCollectionView.h"

#include <QPointer>
#include <QWidget>

class FileListViewModel;
class IconThumbnailProvider;
class NavigationCoordinator;
class SpringLoadController;
class UserDefaults;

// The icon mode of a local panel: the icon grid wired to the tab's model (items, selection,
// rename, reveal), the window's coordinator (opening, the active panel), the panel's command menu
// and spring-loaded folders. Reads "filePanelFontSize", "filePanelForegroundColor",
// "filePanelBackgroundColor" and "appFontFamily" and follows their changes; model changes within
// one turn reach the grid in one update. Main thread only.
class IconFileView : public QWidget {
    Q_OBJECT
public:
    IconFileView(FileListViewModel& model, PanelID panel, NavigationCoordinator& coordinator,
                 UserDefaults& defaults, double iconSize, QWidget* parent = nullptr,
                 IconThumbnailProvider* thumbnails = nullptr);

    IconCollectionView* grid() const { return m_grid; }
    SpringLoadController* springLoad() const { return m_springLoad; }
    // The active tab's icon edge in points; the grid follows at once.
    void setIconSize(double iconSize);
    // The menu a right click shows now: the selection's commands, or the folder's.
    QMenu* makeContextMenu();

private:
    IconCollectionView::Inputs inputs() const;
    IconCollectionView::Callbacks callbacks();
    void refresh();

    QPointer<FileListViewModel> m_model;
    PanelID m_panel;
    NavigationCoordinator& m_coordinator;
    UserDefaults& m_defaults;
    double m_iconSize;
    SpringLoadController* m_springLoad = nullptr;
    IconCollectionView* m_grid = nullptr;
    bool m_refreshQueued = false;
};
