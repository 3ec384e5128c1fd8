#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

// What a "tessaplume:" URL asks for: open its folders in the active panel, or add its items to
// the deck. The URLs are file URLs, in the order the URL named them. Paths whose bytes are not
// text cannot become a URL; they are kept apart, as bytes, so the user is told about them.
struct URLAction {
    enum class Kind { open, addBookmark };

    Kind kind = Kind::open;
    QList<QUrl> urls;
    QList<QByteArray> unnamable;

    bool operator==(const URLAction&) const = default;
};

// A folder to show at once, without asking: one the system opened with the app, or one the
// tray chose (`fromTray`).
struct TrustedNavigation {
    QUrl url;
    bool fromTray = false;

    bool operator==(const TrustedNavigation&) const = default;
};
