#pragma once

#include "Features/Workspaces/ViewModels/WorkspaceHoverSlot.h"

#include <QDialog>
#include <QHash>
#include <QUuid>

class QPushButton;
class QVBoxLayout;
class WorkspaceManagerRow;
class WorkspaceStore;

// The fixed-size sheet (420 × 360) over the main window that lists every workspace: rename in
// place and drag reordering call the store directly; delete and add post their notifications for
// the main window. Every change takes effect at once; "Done" is the only way out. The list follows
// the store; rows are kept per workspace id, so a row's field and focus stay with its workspace
// when the order changes. Main thread only.
class WorkspaceManagerSheet : public QDialog {
    Q_OBJECT
public:
    explicit WorkspaceManagerSheet(WorkspaceStore& store, QWidget* parent = nullptr);

    // The rows in list order.
    QList<WorkspaceManagerRow*> rows() const;
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* doneButton() const { return m_doneButton; }
    const std::optional<QUuid>& dropTargetID() const { return m_dropTarget.hovered(); }

protected:
    // Escape does not dismiss: the sheet has no cancel, "Done" closes it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    WorkspaceManagerRow* rowFor(const QUuid& id);
    void setDropTarget(const QUuid& id, bool entered);
    void moveDropped(const QUuid& draggedID, const QUuid& targetID);

    WorkspaceStore& m_store;
    QVBoxLayout* m_rowsLayout;
    QPushButton* m_addButton;
    QPushButton* m_doneButton;
    QHash<QUuid, WorkspaceManagerRow*> m_rows;
    WorkspaceHoverSlot<QUuid> m_dropTarget;
};
