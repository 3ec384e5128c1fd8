#pragma once

#include <QMenu>

class QActionGroup;
class WorkspaceStore;

// The "Workspace" menu of the menu bar: one item per workspace (checkmark on the active one, a
// lock after the default one's name, its Option key), then "save as new" and "manage". Every item
// only posts its workspace notification; the menu never changes the store. Rebuilt whenever the
// store's workspaces or active workspace change. Main thread only.
class WorkspaceCommands : public QMenu {
    Q_OBJECT
public:
    explicit WorkspaceCommands(WorkspaceStore& store, QWidget* parent = nullptr);

    // Where the default workspace's lock is drawn, in the menu's coordinates; empty while the
    // menu has no such item.
    QRect lockRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    WorkspaceStore& m_store;
    QActionGroup* m_choices = nullptr;
    // The default workspace's item, whose lock is drawn rather than written: no font can be
    // counted on to hold a padlock character.
    QAction* m_defaultItem = nullptr;
};
