#pragma once

#include "Domain/Models/PanelID.h"

class QMenu;
class QWidget;

// The right-click menu of a local panel: the commands for the selected items, or for the shown
// folder when nothing is selected. Each entry posts the panel's command notification for `panel`,
// as the menu bar and the shortcuts do. Main thread.
namespace PanelCommandMenu {

QMenu* build(PanelID panel, bool hasSelection, QWidget* parent);

} // namespace PanelCommandMenu
