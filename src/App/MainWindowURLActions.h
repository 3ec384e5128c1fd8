#pragma once

#include <QObject>
#include <QPointer>

class MainWindow;
class URLActionConfirmDialog;
class URLActionConfirmation;

// The main window's side of URLs handed to the app: folders opened with the app and navigations
// of the tray run at once in the active panel; "tessaplume:" actions wait for the user
// in a dialog that lists every path in full, one row each, the first action offered, the rest
// dropped when it closes. An allowed open shows every folder it names, one tab each, and opens
// every file it names as Return would. Nothing a URL carries is ever run unasked: a launcher
// still asks before it runs. Drained when the window is shown and on every new arrival. Main
// thread.
class MainWindowURLActions : public QObject {
    Q_OBJECT
public:
    explicit MainWindowURLActions(MainWindow& window);

    void processPending();
    // The dialog on screen, or null.
    URLActionConfirmDialog* dialog() const;

private:
    void offerNext();
    void execute(const struct URLAction& action);

    MainWindow& m_window;
    URLActionConfirmation* m_confirmation = nullptr;
    QPointer<URLActionConfirmDialog> m_dialog;
};
