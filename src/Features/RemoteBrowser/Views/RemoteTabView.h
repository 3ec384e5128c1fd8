#pragma once

#include "Domain/Models/PanelID.h"

#include <QWidget>

#include <functional>

class NavigationCoordinator;
class QFrame;
class QVBoxLayout;
class RemoteBrowserViewModel;
class RemoteFileListView;
class RemotePathBar;
class UserDefaults;

// The remote arrangement of a panel: the remote path bar row above the remote file list, or below
// it, as "pathBarPosition" says (followed live), with a divider between them. The path bar's
// chips and go-up control drive the tab's remote browser; their colours follow the path-bar
// settings and the application's palette. `onDisconnect` runs after a user-requested disconnect;
// the host then shows the tab's local folder. Main thread only.
class RemoteTabView : public QWidget {
    Q_OBJECT
public:
    RemoteTabView(RemoteBrowserViewModel* viewModel, PanelID panelID,
                  NavigationCoordinator* coordinator, std::function<void()> onDisconnect,
                  UserDefaults& defaults, QWidget* parent = nullptr);

    RemotePathBar* pathBar() const { return m_pathBar; }
    RemoteFileListView* listView() const { return m_list; }
    bool pathBarAtBottom() const { return m_atBottom; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void placePathBar();
    void colourPathBar();

    UserDefaults& m_defaults;
    QVBoxLayout* m_layout;
    RemotePathBar* m_pathBar;
    QFrame* m_divider;
    RemoteFileListView* m_list;
    bool m_atBottom = false;
};
