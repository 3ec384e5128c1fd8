#pragma once

#include "Domain/Models/WorkspaceSnapshot.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>

class TraySection;

// The menu-bar popover's section of workspaces: one row per workspace, in the order given, with
// a checkmark on the active one (a blank of the same width on the others), its display name, a
// lock on the default workspace and its Option-key hint. A click on a row hands the workspace's
// id to `onActivate`, for the active one too. Main thread.
class WorkspacesMenuGroup : public QWidget {
    Q_OBJECT
public:
    using Activate = std::function<void(const QUuid&)>;

    WorkspacesMenuGroup(bool alwaysExpanded, Activate onActivate, QWidget* parent = nullptr);

    // Rebuilds the rows; the open state of the section stays.
    void setWorkspaces(const QList<WorkspaceSnapshot>& workspaces, const QUuid& activeWorkspaceID);
    void setAlwaysExpanded(bool alwaysExpanded);

    TraySection* section() const { return m_section; }

private:
    QWidget* makeRow(const WorkspaceSnapshot& workspace, const QList<WorkspaceSnapshot>& all,
                     const QUuid& activeWorkspaceID);

    Activate m_onActivate;
    TraySection* m_section = nullptr;
};
