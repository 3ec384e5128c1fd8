#pragma once

#include <QString>
#include <QStringList>

// Desktops that set no icon theme (a plain X session) leave Qt without themed icons, and every
// toolbar button would show only its text. Main thread, before the first window.
namespace IconThemeFallback {

// The installed themes tried, in order, when the current one lacks the standard action icons.
QStringList candidates();

// Keeps the desktop's theme when it has the standard icons; otherwise makes the first installed
// candidate the theme (when none is set) or the fallback theme. Returns the theme chosen, or an
// empty text when the desktop's own was kept or no candidate is installed.
QString install();

} // namespace IconThemeFallback
