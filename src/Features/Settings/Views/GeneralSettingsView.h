#pragma once

#include "Features/Settings/Views/SettingsForm.h"

class QComboBox;
class SidebarFavorite;
class QLabel;
class QWidget;

// The General tab: start-up layout, file panel font size, name-column width, folder sizes, the
// folder a new tab opens in (following the current folder, a built-in place or a custom sidebar
// favourite), the terminal, the tray icon switch and the path bar position. The
// tray switch only writes "menuBarVisibility"; the app follows that key itself. Main thread.
class GeneralSettingsView : public SettingsForm {
    Q_OBJECT
public:
    struct BuiltInLocation {
        QString path;
        QString displayName;
    };

    explicit GeneralSettingsView(UserDefaults& defaults, QWidget* parent = nullptr);

    // "/", the home folder and its XDG Documents, Desktop, Pictures, Videos and Music folders.
    static QList<BuiltInLocation> builtInStartLocations();

    // Stores a folder chosen for new tabs with its bookmark (what the Choose… button does).
    void chooseStartFolder(const QString& path);
    void clearStartFolder();

private:
    void buildStartSection();
    void refreshStartSection();
    // Every sidebar favourite in stored order; none before the object store is open.
    QList<SidebarFavorite*> sidebarFavorites() const;

    QComboBox* m_startPicker = nullptr;
    QWidget* m_startPathRow = nullptr;
    QLabel* m_startPathLabel = nullptr;
};
