#pragma once

#include "Domain/Models/PanelID.h"
#include "Features/PanelMenu/ViewModels/MenuContext.h"

#include <QFuture>
#include <QList>
#include <QUrl>

class ApplicationCatalog;
class FileListViewModel;
class NavigationCoordinator;

// Reads what a right-click menu depends on in two steps, so that the menu is on screen at once
// whatever the selection's size or the disk's state: `read` takes the clicked items' kinds,
// content types and tags from the listing the panel already holds; `readDisk` then asks the
// disk and the desktop's registry for the rest (the applications for the first item, whether a
// lone item is an application).
namespace MenuContextReader {

// `urls` are the items clicked (empty for the background); `model` is the model of the folder
// the menu belongs to (a column's own in the column browser). Main thread; touches no disk.
// O(displayed items + urls). URLs the model does not display count as plain files.
MenuContext read(MenuContext::Presentation presentation, const QList<QUrl>& urls,
                 const FileListViewModel& model, const NavigationCoordinator& coordinator,
                 PanelID panel);

// Completes a context that `read` left checking. Runs on the blocking-work pool, so a mount
// that stops answering delays only this future; `catalog` must outlive it.
QFuture<MenuContext> readDisk(MenuContext context, const ApplicationCatalog& catalog);

} // namespace MenuContextReader
