#pragma once

#include <QObject>
#include <QPointer>

class MainWindow;
class QMessageBox;
class URLActionConfirmation;

// The main window's side of URLs handed to the app: folders opened with the app and navigations
// of the menu-bar extra run at once in the active panel; "tessaplume:" actions wait for the user
// in a dialog that names every path in full, the first one offered, the rest dropped when it
// closes. Nothing a URL carries is ever run. Drained when the window is shown and on every
// new arrival. Main thread.
class MainWindowURLActions : public QObject {
    Q_OBJECT
public:
    explicit MainWindowURLActions(MainWindow& window);

    void processPending();
    // The dialog on screen, or null.
    QMessageBox* dialog() const { return m_dialog; }

private:
    void offerNext();
    void execute(const struct URLAction& action);

    MainWindow& m_window;
    URLActionConfirmation* m_confirmation = nullptr;
    QPointer<QMessageBox> m_dialog;
};
