#pragma once

#include <QColor>
#include <QPalette>

#include <optional>

class UserDefaults;

// The colours of path chips, local and remote alike: "pathBarBackgroundColor" ("system": the
// control background) and "pathBarItemForegroundColor" ("system": the system's text colour).
struct PathBarChipColors {
    QColor background;
    std::optional<QColor> foreground;

    static PathBarChipColors from(const UserDefaults& defaults, const QPalette& palette);
};
