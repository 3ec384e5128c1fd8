#pragma once

#include <QObject>
#include <QPointer>

class FootprintsStore;
class MainWindow;
class QAction;
class QActionGroup;
class QToolBar;
class QToolButton;

// The main window's toolbar: back and forward; the common file commands for the active panel;
// the pane layout chooser, Quick Look, the view mode of the active tab, a terminal at the active
// folder and the panel search. It carries nothing out itself: file commands are posted for the
// active panel, navigation goes through the window's coordinator.
class MainWindowToolbar : public QObject {
    Q_OBJECT
public:
    MainWindowToolbar(MainWindow& window, FootprintsStore& footprints);

    QToolBar* toolBar() const { return m_toolBar; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }

    // Posts `name` with the active panel as its object.
    void postPanelCommand(const QString& name) const;

private:
    void refreshNavigation();
    void refreshViewMode();
    void showPaneModes();

    MainWindow& m_window;
    FootprintsStore& m_footprints;
    QToolBar* m_toolBar = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QToolButton* m_paneButton = nullptr;
    QActionGroup* m_viewModes = nullptr;
};
