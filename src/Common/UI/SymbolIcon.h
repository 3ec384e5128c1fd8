#pragma once

#include <QIcon>
#include <QString>

// Icons named by the app's symbol names ("exclamationmark.triangle.fill", "tray"): the icon
// theme's icon for the symbol when the theme has one, else a style icon standing in for it, else
// an empty icon. Main thread.
namespace SymbolIcon {

QIcon icon(const QString& symbol);

// The icon theme's icon of that freedesktop name, else a style picture for the names the
// toolbar uses, else an empty icon.
QIcon themed(const QString& themeName);

} // namespace SymbolIcon
