#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include <QColor>
#include <QString>

#include <optional>

class UserDefaults;

// The menu-bar popover's own colours from "menuBarBackgroundColor", "menuBarBackgroundOpacity"
// and "menuBarForegroundColor". "system" leaves a colour to the platform (nothing here); a text
// that is no colour resolves like every surface's setting (the control background). Main thread.
struct TrayPopupColors {
    static inline const QString backgroundKey = Setting::menuBarBackgroundColor.key;
    static inline const QString opacityKey = Setting::menuBarBackgroundOpacity.key;
    static inline const QString foregroundKey = Setting::menuBarForegroundColor.key;

    // The popover's background with the opacity applied; also the folder menus' row colour.
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    double backgroundOpacity = 1.0;

    static TrayPopupColors fromSettings(const QString& backgroundRaw, double opacity,
                                             const QString& foregroundRaw);
    static TrayPopupColors read(const UserDefaults& defaults);

    // The status bar draws the background a little denser: its alpha is multiplied once more by
    // min(opacity + 0.1, 1). Nothing when the background is the system's.
    std::optional<QColor> statusBarBackground() const;
};
