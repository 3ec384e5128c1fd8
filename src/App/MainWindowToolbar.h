#pragma once

#include <QObject>
#include <QPointer>

class MainWindow;
class QAction;
class QActionGroup;
class QToolBar;
class QToolButton;
class WindowCommandRouter;

// The main window's toolbar: back and forward; the common file commands for the active panel;
// the pane layout chooser, Quick Look, the view mode of the active tab, a terminal at the active
// folder and the panel search. It carries nothing out itself: file commands are posted for the
// active panel, navigation goes through the window's coordinator.
class MainWindowToolbar : public QObject {
    Q_OBJECT
public:
    MainWindowToolbar(MainWindow& window, WindowCommandRouter& router);

    QToolBar* toolBar() const { return m_toolBar; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    // Shows the window's pane layout as its icon.
    QToolButton* paneButton() const { return m_paneButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshNavigation();
    // The toolbar's own pictograms in its text colour, again whenever its palette changes (a
    // dark theme): the theme's icons come in colour, these are drawn.
    void refreshSymbols();
    void refreshViewMode();
    void followActiveRemoteBrowser();
    void showPaneModes();
    void showWorkspaces();

    MainWindow& m_window;
    WindowCommandRouter& m_router;
    QToolBar* m_toolBar = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QToolButton* m_paneButton = nullptr;
    QAction* m_deckToggle = nullptr;
    QAction* m_addToDeck = nullptr;
    QToolButton* m_workspaceButton = nullptr;
    QActionGroup* m_viewModes = nullptr;
    QMetaObject::Connection m_remoteTabConnection;
    QMetaObject::Connection m_remoteBrowserConnection;
};
