#pragma once

#include "Common/Utilities/TrayFavorite.h"

#include <QColor>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QToolButton;
class UserDefaults;

// The last row of the menu-bar popover: one small button per standard folder the user chose to
// show ("menuBarShow…", default on), always in the folders' fixed order, then a gap, then the
// gear that opens the settings on the Menu bar tab. Follows the show settings while open. Main
// thread.
class TrayStatusBar : public QWidget {
    Q_OBJECT
public:
    TrayStatusBar(UserDefaults& defaults, std::function<void(const QUrl&)> onFolder,
                     std::function<void()> onSettings, QWidget* parent = nullptr);

    // The folders whose show setting is on, in case order.
    static QList<TrayFavorite> visibleFavorites(const UserDefaults& defaults);

    // Draws the row on `color` (nothing: the control background).
    void setBackground(const std::optional<QColor>& color);

    // The folder buttons, named by the folder's id, and the gear ("settings").
    QList<QToolButton*> folderButtons() const { return m_folderButtons; }
    QToolButton* settingsButton() const { return m_settingsButton; }

private:
    void rebuild();

    UserDefaults& m_defaults;
    std::function<void(const QUrl&)> m_onFolder;
    QHBoxLayout* m_layout = nullptr;
    QList<QToolButton*> m_folderButtons;
    QToolButton* m_settingsButton = nullptr;
};
