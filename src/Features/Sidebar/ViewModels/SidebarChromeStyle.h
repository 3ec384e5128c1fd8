#pragma once

#include "Domain/Models/SidebarImageFit.h"

#include <QColor>
#include <QString>

#include <optional>

class UserDefaults;

// What stands behind and over the sidebar: a background colour at its opacity, a text colour,
// and at most one picture: the sidebar's own when a file is set, else the toolbar's when the
// sidebar is asked to borrow it. Colours are "system" or "#" and six hex digits; anything
// unreadable gives no colour. Pure reading of the settings; main thread.
struct SidebarChromeStyle {
    enum class ImageSource { none, sidebar, toolbar };

    std::optional<QColor> background; // alpha carries the opacity
    std::optional<QColor> foreground;
    ImageSource imageSource = ImageSource::none;
    QString imageFilename;
    double imageOpacity = 1;
    double horizontalPosition = 0;
    double verticalPosition = 0.5;
    // The toolbar picture laid out across the window's width rather than fitted to the sidebar.
    bool windowExtend = false;

    static SidebarChromeStyle fromDefaults(const UserDefaults& defaults);

    // A band of `band`'s colour behind `text` over a picture, just opaque enough that the text
    // stands out from it at 4.5:1 whatever the picture shows (or as far as `band` itself allows).
    static QColor readableBand(const QColor& text, const QColor& band);

    bool operator==(const SidebarChromeStyle&) const = default;
};
