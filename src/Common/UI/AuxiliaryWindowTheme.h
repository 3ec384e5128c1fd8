#pragma once

#include <optional>

class QWidget;
class UserDefaults;

// Themes the app's auxiliary windows (settings, compare, conversion ...) like its panels: the
// panel background colour when one is set, with a light or dark appearance chosen by its
// luminance; otherwise the appearance of the "appearanceMode" setting. Main thread only.
namespace AuxiliaryWindowTheme {

enum class Appearance { light, dark };

// The appearance "appearanceMode" asks for; nothing for "system" or an unknown text.
std::optional<Appearance> appAppearance(const UserDefaults& defaults);

// Applies background and appearance to `window` and returns the appearance it was given
// (nothing: it follows the system). The window's "tessaplumeAppearance" property holds
// "light", "dark" or "" afterwards, for style sheets.
std::optional<Appearance> apply(QWidget* window, const UserDefaults& defaults);

} // namespace AuxiliaryWindowTheme
