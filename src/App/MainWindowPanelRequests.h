#pragma once

#include <QObject>

class MainWindow;

// What the panels, the compare window and the uninstaller ask of the main window through
// notifications: folders added to the deck, items revealed (shown selected) in the active panel.
// Main thread.
class MainWindowPanelRequests : public QObject {
    Q_OBJECT
public:
    explicit MainWindowPanelRequests(MainWindow& window);
};
