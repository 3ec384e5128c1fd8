#pragma once

#include "Domain/Models/PanelID.h"
#include "Features/FileList/Views/ActiveTabView.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;
class TabBarView;

// One panel: its tab bar, a separator and the view of its active tab. A click anywhere in the
// panel makes it the window's active panel (on the next turn, and only when it is not already).
class FileListView : public QWidget {
    Q_OBJECT
public:
    FileListView(PanelID panel, ActiveTabView::Environment environment, QWidget* parent = nullptr);

    PanelID panel() const { return m_panel; }
    ActiveTabView* activeTabView() const { return m_active; }

private:
    void showActiveTab();

    PanelID m_panel;
    ActiveTabView::Environment m_environment;
    QVBoxLayout* m_layout = nullptr;
    TabBarView* m_tabBar = nullptr;
    QPointer<ActiveTabView> m_active;
    QUuid m_shownTabID;
};
