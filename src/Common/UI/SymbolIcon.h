#pragma once

#include <QIcon>
#include <QString>

// Icons named by the app's symbol names ("exclamationmark.triangle.fill", "tray"): the icon
// theme's icon for the symbol when the theme has one, else a style icon standing in for it, else
// an empty icon. Main thread.
namespace SymbolIcon {

// The freedesktop icon-theme name for `symbol`, or "" for a symbol without one.
QString themeName(const QString& symbol);

QIcon icon(const QString& symbol);

} // namespace SymbolIcon
