#pragma once

#include "Domain/Models/PanelID.h"
#include "Features/PanelMenu/ViewModels/MenuContext.h"
#include "Features/PanelMenu/ViewModels/MenuSelection.h"

#include "Features/PanelMenu/ViewModels/ContextMenuEntry.h"

#include <QFuture>
#include <QList>
#include <QThreadPool>

#include <utility>

class ApplicationCatalog;
class FileListViewModel;
class NavigationCoordinator;

// Reads what a right-click menu depends on in steps, so that the menu is on screen at once
// whatever the selection's size or the disk's state: `read` takes the folder's state and, for a
// small selection the view's rows find, the clicked items' kinds, content types and tags from
// the listing the panel already holds; `readSelection` does the same for a bigger selection on
// a pool of its own; `readDisk` then asks the disk and the desktop's registry for the rest (the
// applications for the first item, whether a lone item is an application).
namespace MenuContextReader {

// Selections up to this size are read at the click, on the main thread.
inline constexpr qsizetype kItemsReadAtOnce = 1000;

// `model` is the model of the folder the menu belongs to (a column's own in the column
// browser). Main thread; touches no disk. O(ranges of rows + min(selected items,
// kItemsReadAtOnce)): the listing is never walked here. A selection left unread comes back with
// `isReadingSelection` set, for `readSelection`.
MenuContext read(MenuContext::Presentation presentation, const MenuSelection& selection,
                 const FileListViewModel& model, const NavigationCoordinator& coordinator,
                 PanelID panel);

// Completes a context that `read` left reading its selection, and builds its entries. Runs on
// `readingPool`; O(selected items), or O(listing) when the view's rows disagree with the model's
// selection.
QFuture<std::pair<MenuContext, QList<ContextMenuEntry>>> readSelection(MenuContext context,
                                                                        MenuSelection selection);

// The pool selections are read on. Its own, not the shared pool: Qt's painting splits its
// fills over the shared pool and waits for them, so a long read there could hold the window's
// painting; and not the blocking pool, where a disk that stopped answering would hold the read.
QThreadPool& readingPool();

// Completes a context that `read` left checking. Runs on the blocking-work pool, so a mount
// that stops answering delays only this future; `catalog` must outlive it.
QFuture<MenuContext> readDisk(MenuContext context, const ApplicationCatalog& catalog);

} // namespace MenuContextReader
