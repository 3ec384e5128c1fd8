#pragma once

#include "Domain/Models/PanelID.h"
#include "Features/FileList/Views/ActiveTabView.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;
class RemoteTabView;
class TabBarView;

// One panel: its tab bar, a separator and the view of its active tab (its local folder, or the
// remote arrangement while the tab browses a server). A click anywhere in the
// panel makes it the window's active panel (on the next turn, and only when it is not already).
class FileListView : public QWidget {
    Q_OBJECT
public:
    FileListView(PanelID panel, ActiveTabView::Environment environment, QWidget* parent = nullptr);

    PanelID panel() const { return m_panel; }
    // The view of the active tab: a local tab's, or null while the tab browses a server.
    ActiveTabView* activeTabView() const { return qobject_cast<ActiveTabView*>(m_active); }
    RemoteTabView* remoteTabView() const;

private:
    void showActiveTab();

    PanelID m_panel;
    ActiveTabView::Environment m_environment;
    QVBoxLayout* m_layout = nullptr;
    TabBarView* m_tabBar = nullptr;
    QPointer<QWidget> m_active;
    QUuid m_shownTabID;
    // The remote browser the shown view is bound to; null for a local tab's view.
    QPointer<QObject> m_shownBrowser;
    QMetaObject::Connection m_remoteLink;
};
