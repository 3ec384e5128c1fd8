#pragma once

#include <QList>
#include <QUrl>

// What a "tessaplume:" URL asks for: open its folders in the active panel, or add its items to
// the deck. The URLs are file URLs of the paths' text form (FileNameBytes), in the order the URL
// named them.
struct URLAction {
    enum class Kind { open, addBookmark };

    Kind kind = Kind::open;
    QList<QUrl> urls;

    bool operator==(const URLAction&) const = default;
};

// A folder to show at once, without asking: one the system opened with the app, or one the
// tray chose (`fromTray`).
struct TrustedNavigation {
    QUrl url;
    bool fromTray = false;

    bool operator==(const TrustedNavigation&) const = default;
};
