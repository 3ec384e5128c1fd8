#pragma once

#include "Domain/Models/PanelID.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class NavigationCoordinator;
class QFrame;
class QVBoxLayout;
class RemoteBrowserViewModel;
class RemoteFileListView;
class RemotePathBar;
class UserDefaults;

// The remote arrangement of a panel: the remote path bar row above the remote file list, or below
// it, as "pathBarPosition" says (followed live), with a divider between them. The path bar's
// chips and go-up control drive the tab's remote browser. `onDisconnect` runs after a
// user-requested disconnect; the host then shows the tab's local folder. Main thread only.
class RemoteTabView : public QWidget {
    Q_OBJECT
public:
    RemoteTabView(RemoteBrowserViewModel* viewModel, PanelID panelID,
                  NavigationCoordinator* coordinator, std::function<void()> onDisconnect,
                  UserDefaults& defaults, QWidget* parent = nullptr);

    // The path bar's chip colours (the panel's path-bar settings).
    void setPathBarColors(const QColor& chipBackground, std::optional<QColor> chipForeground);

    RemotePathBar* pathBar() const { return m_pathBar; }
    RemoteFileListView* listView() const { return m_list; }
    bool pathBarAtBottom() const { return m_atBottom; }

private:
    void placePathBar();

    UserDefaults& m_defaults;
    QVBoxLayout* m_layout;
    RemotePathBar* m_pathBar;
    QFrame* m_divider;
    RemoteFileListView* m_list;
    bool m_atBottom = false;
};
