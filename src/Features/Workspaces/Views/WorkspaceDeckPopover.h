#pragma once

#include "Domain/Models/WorkspaceSnapshot.h"
#include "Features/Workspaces/ViewModels/WorkspaceHoverSlot.h"
#include "Features/Workspaces/ViewModels/WorkspaceListEntry.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>

class QMenu;
class QVBoxLayout;
class WorkspacePopoverRow;

// The compact workspace switcher the toolbar's workspace button opens below itself: one row per
// workspace (checkmark on the active one, lock on the default one, Option-key hint), each with a
// context menu of start-up configuration, rename and delete commands (all disabled for the default
// workspace), then "save as new" and "manage". Every command posts its workspace notification and
// then calls `dismiss`; the popover holds no store and changes no data. A 250-point wide popup
// that grows with its content and never scrolls. Main thread only.
class WorkspaceDeckPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 250;

    WorkspaceDeckPopover(const QList<WorkspaceSnapshot>& workspaces, const QUuid& activeID,
                         std::function<void()> dismiss, QWidget* parent = nullptr);

    // New content from the store while open; the hover state stays.
    void setContent(const QList<WorkspaceSnapshot>& workspaces, const QUuid& activeID);

    QList<WorkspacePopoverRow*> workspaceRows() const { return m_workspaceRows; }
    WorkspacePopoverRow* createRow() const { return m_createRow; }
    WorkspacePopoverRow* manageRow() const { return m_manageRow; }

    // The context menu of a workspace row; the caller owns it.
    QMenu* makeContextMenu(const WorkspaceListEntry& entry, QWidget* parent) const;

private:
    void rebuild();
    void refreshHighlights();
    WorkspacePopoverRow* makeActionRow(const QString& id, const QString& title,
                                       const QString& symbol, std::function<void()> action);

    QList<WorkspaceSnapshot> m_workspaces;
    QUuid m_activeID;
    std::function<void()> m_dismiss;
    QVBoxLayout* m_rowsLayout;
    QList<WorkspacePopoverRow*> m_workspaceRows;
    QList<WorkspaceListEntry> m_entries;
    WorkspacePopoverRow* m_createRow = nullptr;
    WorkspacePopoverRow* m_manageRow = nullptr;
    WorkspaceHoverSlot<QUuid> m_hoveredID;
    WorkspaceHoverSlot<QString> m_hoveredAction;
};
