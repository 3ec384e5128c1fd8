#pragma once

#include <QColor>
#include <QPalette>

#include <optional>

class UserDefaults;

// The inspector's colours from the appearance settings: its background either matches the file
// panels ("rightSidebarMatchesFilePanel", on by default) or is its own
// ("rightSidebarBackgroundColor"), and likewise its text colour. Main thread.
namespace RightSidebarColors {

// Matching the panels: their colour, or the list's base colour for "system". Otherwise the
// window colour for "system", the stored colour, or the base colour for a text that is no colour.
QColor background(const UserDefaults& defaults, const QPalette& palette);

// The text colour, or none to keep the platform's.
std::optional<QColor> foreground(const UserDefaults& defaults);

// Whether a change of `key` can change either colour.
bool isColorKey(const QString& key);

} // namespace RightSidebarColors
