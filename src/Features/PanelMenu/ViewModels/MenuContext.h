#pragma once

#include "Domain/Models/ImageFormat.h"
#include "Infrastructure/OpenWith/ApplicationRecord.h"

#include <QList>
#include <QUrl>

#include <array>

// Everything a panel's right-click menu depends on (MenuContextReader fills it from the panel's
// model at the click, then from the disk and the desktop's registry): the presentation, the
// items clicked with what they are, and the folder the menu's panel or column shows. A plain
// value.
struct MenuContext {
    enum class Presentation { table, iconGrid, column, searchResults };

    struct Item {
        QUrl url;
        bool isDirectory = false;
        bool isImage = false;
        // An application the uninstaller handles: a launcher of the user's own or an AppImage
        // (removed), or one a package manager installed (the uninstaller says how to remove it).
        bool isApplication = false;
        bool isCloudOnly = false;
        bool isCloudDownloaded = false;

        bool operator==(const Item&) const = default;
    };

    Presentation presentation = Presentation::table;
    // The items the menu acts on, in the panel's display order; empty gives the empty-area menu
    // unless they are still being read.
    QList<Item> selection;
    // A big selection is read off the main thread: until it arrives the menu shows the
    // selection's entries, disabled.
    bool isReadingSelection = false;
    // The folder shown: the tab's folder, or in the column browser the clicked column's folder.
    QUrl folder;
    bool canGoBack = false;
    // The folder is the item folder of a Trash, so its items are trashed ones.
    bool folderIsTrash = false;
    // Whether the folder's hidden items are shown.
    bool showsHiddenFiles = false;
    // The applications for the first selected item, the default one first.
    QList<ApplicationRecord> applications;
    // The applications and whether a lone item is an application are still being read: the
    // menu shows what it knows and says it is checking.
    bool isCheckingDisk = false;
    // The image formats this machine can write, in menu order.
    QList<ImageFormat> encodableFormats;
    // Per standard colour, Red to Gray: whether every selected item carries that tag.
    std::array<bool, 7> tagsCarriedByAll{};

    bool operator==(const MenuContext&) const = default;
};
