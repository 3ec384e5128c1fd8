#pragma once

#include "Domain/Models/WorkspaceSnapshot.h"

#include <QPoint>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

// One row of the workspace manager: a drag handle, the name (an editable field, or for the
// default workspace its name and a lock), and a delete button for every workspace but the
// default one. The field is filled once, when the row is made; a rename is committed on Return
// or when the field loses focus. The row reports through signals and changes nothing itself.
// Main thread only.
class WorkspaceManagerRow : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceManagerRow(const WorkspaceSnapshot& workspace, QWidget* parent = nullptr);

    QUuid workspaceID() const { return m_workspace.id; }
    // Takes the workspace's newer record; the field keeps what it shows.
    void setWorkspace(const WorkspaceSnapshot& workspace) { m_workspace = workspace; }

    // While a drag hovers over the row, a 2-point accent bar marks its top edge.
    void setShowsDropBar(bool shows);
    bool showsDropBar() const { return m_showsDropBar; }

    // Null for the default workspace.
    QLineEdit* nameField() const { return m_nameField; }
    QToolButton* deleteButton() const { return m_deleteButton; }
    QLabel* handle() const { return m_handle; }

    // The inline rename: a trimmed, non-empty name other than the stored one is reported.
    void commit();

signals:
    void renameRequested(const QString& name);
    void deleteRequested();
    void dragEntered();
    void dragLeft();
    void workspaceDropped(const QUuid& draggedID);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    WorkspaceSnapshot m_workspace;
    QLabel* m_handle;
    QLineEdit* m_nameField = nullptr;
    QToolButton* m_deleteButton = nullptr;
    bool m_showsDropBar = false;
    std::optional<QPoint> m_handlePress;
};
