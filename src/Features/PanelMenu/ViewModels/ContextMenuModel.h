#pragma once

#include "Features/PanelMenu/ViewModels/ContextMenuEntry.h"
#include "Features/PanelMenu/ViewModels/MenuContext.h"

#include <QList>

// The one builder of a local panel's right-click menu, for every presentation (the table, the
// icon grid, the column browser's rows and backgrounds, search results): the selection menu for
// clicked items (disabled while a big selection is read), the empty-area menu for the
// background. Pure: it reads only the context, so a
// table of contexts and expected entries tests every presentation at once. Any thread; O(n) in
// the selection.
namespace ContextMenuModel {

QList<ContextMenuEntry> build(const MenuContext& context);

// The standard colour tags in the order of the tag row.
const std::array<QString, 7>& tagRowNames();

} // namespace ContextMenuModel
