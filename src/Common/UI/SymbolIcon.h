#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// Icons named by the app's symbol names ("exclamationmark.triangle.fill", "tray"): the icon
// theme's icon for the symbol when the theme has one, else a picture of the style or a drawing of
// our own standing in for it. Every symbol the app uses is in the table; an unknown name gives an
// empty icon. Main thread.
namespace SymbolIcon {

QIcon icon(const QString& symbol);

// Every symbol name the table knows.
QStringList knownSymbols();

// The icon theme's icon of that freedesktop name, else a style picture for the names the
// toolbar uses, else an empty icon.
QIcon themed(const QString& themeName);

} // namespace SymbolIcon
