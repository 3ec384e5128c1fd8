#pragma once

#include "Domain/Models/PanelID.h"
#include "Features/PanelMenu/ViewModels/MenuContext.h"

#include <QList>
#include <QUrl>

class FileListViewModel;
class NavigationCoordinator;

// Reads what a right-click menu depends on at the moment of the click: the clicked items'
// kinds (one stat and a content-type guess each), the applications for the first item, the
// formats this machine writes, the tags all items carry and whether the folder is a Trash.
// Main thread; blocking file-system reads, as many as items selected.
namespace MenuContextReader {

// `urls` are the items clicked (empty for the background); `model` is the model of the folder
// the menu belongs to (a column's own in the column browser).
MenuContext read(MenuContext::Presentation presentation, const QList<QUrl>& urls,
                 const FileListViewModel& model, const NavigationCoordinator& coordinator,
                 PanelID panel);

} // namespace MenuContextReader
