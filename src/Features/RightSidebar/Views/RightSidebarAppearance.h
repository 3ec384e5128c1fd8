#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;
class UserDefaults;

// The right sidebar's own look: its background and text colours (the file panel's while
// "rightSidebarMatchesFilePanel" is on; "system" keeps the platform's) and its font (the app font
// at "rightSidebarFontSize", clamped). Main thread.
namespace RightSidebarAppearance {

struct Colours {
    std::optional<QColor> background;
    std::optional<QColor> foreground;
};

Colours colours(const UserDefaults& defaults);
// Whether a change of `key` changes the look.
bool affects(const QString& key);
// Sets palette and font of `sidebar` (children inherit them).
void apply(QWidget& sidebar, const UserDefaults& defaults);

} // namespace RightSidebarAppearance
