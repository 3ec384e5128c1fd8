#pragma once

#include <QString>

class UserDefaults;

// The coloured bands of the main window and the sizes that follow from the appearance settings.
namespace MainWindowBands {

// The colour text that fills the path bar row: the toolbar's colour when the path bar matches the
// toolbar (that wins), else the file panel's when it matches the panel, else its own.
QString effectivePathBarFillRaw(const UserDefaults& defaults);
// Whether the band behind a bottom path bar is drawn: only for "bottom" with a fill colour set.
bool bottomBandActive(const UserDefaults& defaults);
// The deck band: font size plus twice the padding plus twice the margin (31 by default).
double deckBandHeight(const UserDefaults& defaults);
// The band behind the toolbar: 52, plus the deck band while it is shown.
double toolbarBandHeight(const UserDefaults& defaults, bool deckShown);

inline constexpr double bottomBandHeight = 30;
inline constexpr double rightSidebarMinWidth = 200;
inline constexpr double rightSidebarMaxWidth = 600;
// The stored right-sidebar width as drawn: clamped to 200…600; the stored value is left alone.
double rightSidebarWidth(const UserDefaults& defaults);

} // namespace MainWindowBands
