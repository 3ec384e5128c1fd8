#pragma once

#include <QUrl>

#include <optional>

// What resolving a deck entry's bookmark gave: the URL it names, or nothing (`unresolved`).
struct BookmarkResolution {
    std::optional<QUrl> url;

    static BookmarkResolution resolved(const QUrl& url) { return {url}; }
    static BookmarkResolution unresolved() { return {}; }
    bool isResolved() const { return url.has_value(); }

    bool operator==(const BookmarkResolution&) const = default;
};
