#pragma once

#include "Domain/Models/PaneStartupMode.h"

#include <QIcon>

// The 18 x 14 pictogram of a pane layout as an icon that follows the text colour: drawn once per
// layout and display scale, then shared.
namespace PaneModeIcon {

QIcon icon(PaneStartupMode mode, const QColor& color, double scale);

} // namespace PaneModeIcon
