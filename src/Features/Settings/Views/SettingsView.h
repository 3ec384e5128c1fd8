#pragma once

#include "Domain/Models/SettingsTab.h"

#include <QWidget>

#include <functional>
#include <optional>

class QTabWidget;
class UserDefaults;

// The settings window: six tabs (General, Sidebar, deck, Menu bar, Shortcuts, Appearance) over
// the stored settings. One window at a time; `open` brings it forward on the requested tab (or
// the pending one, SettingsTabState). An open window also switches when "TessaplumeOpenSettingsTab"
// is posted. Closing it (not hiding or minimising) runs the close actions, which end an
// unconfirmed theme preview, and deletes it. Main thread.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(UserDefaults& defaults, QWidget* parent = nullptr);
    ~SettingsView() override;

    // Sets the pending tab when one is given, creates or raises the window (over `defaults`),
    // then posts "TessaplumeOpenSettingsTab". Returns the window.
    static SettingsView* open(UserDefaults& defaults, std::optional<SettingsTab> tab = {});
    // The open window, or null.
    static SettingsView* current();
    // Run each time the window is closed.
    static void addCloseAction(std::function<void()> action);

    SettingsTab selectedTab() const;
    void setSelectedTab(SettingsTab tab);
    QWidget* tabView(SettingsTab tab) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window, as it closes a dialog, unless the focused field used it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takePendingTab();

    UserDefaults& m_defaults;
    QTabWidget* m_tabs = nullptr;
};
