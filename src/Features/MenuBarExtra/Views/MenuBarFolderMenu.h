#pragma once

#include <QColor>
#include <QUrl>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

// The cascading menu of a folder's contents that a deck row of the menu-bar popover opens on a
// right click: folders first, then files, by name, hidden items left out; each folder is a
// submenu filled when it opens, so deep trees cost nothing until shown. Picking an entry calls
// `onPick` with its URL and whether it is a folder. Main thread; the listing is one directory
// read per opened level.
namespace MenuBarFolderMenu {

struct Colors {
    std::optional<QColor> background;
    std::optional<QColor> foreground;
};

using Pick = std::function<void(const QUrl& url, bool isDirectory)>;

// A new menu (owned by `parent`) listing `folder`.
QMenu* build(const QUrl& folder, const Pick& onPick, const Colors& colors, QWidget* parent);

} // namespace MenuBarFolderMenu
