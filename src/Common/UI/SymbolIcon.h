#pragma once

#include <QIcon>
#include <QString>

// Icons named by the app's symbol names ("exclamationmark.triangle.fill", "tray"): the icon
// theme's icon for the symbol when the theme has one, else a style icon standing in for it, else
// an empty icon. Main thread.
namespace SymbolIcon {

QIcon icon(const QString& symbol);

} // namespace SymbolIcon
