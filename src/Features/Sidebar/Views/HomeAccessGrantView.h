#pragma once

#include <QUrl>
#include <QWidget>

#include <optional>

class HomeAccessManager;
class QLabel;
class QPushButton;

// The full-window prompt shown until the user has granted access to the real home folder: a
// symbol, a title, an explanation and one button (also Ctrl+Return) that asks for the folder
// through the manager. Main thread.
class HomeAccessGrantView : public QWidget {
    Q_OBJECT
public:
    explicit HomeAccessGrantView(HomeAccessManager& manager, QWidget* parent = nullptr);

    // Gives `manager` the app's dialogs: a folder chooser starting at the home folder and a
    // window-modal warning, both parented to `window`.
    static void installDialogs(HomeAccessManager& manager, QWidget* window);

    QPushButton* grantButton() const { return m_button; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    HomeAccessManager& m_manager;
    QLabel* m_symbol = nullptr;
    QPushButton* m_button = nullptr;
};
