#pragma once

#include <QUrl>

#include <optional>

// Where one search looks: a given folder and everything below it, or the whole computer (here:
// the user's real home folder, where the user's own files live). A plain value.
struct SearchScope {
    // Set for a folder search; absent for the whole computer.
    std::optional<QUrl> folder;

    static SearchScope currentFolder(const QUrl& url) { return {url}; }
    static SearchScope allMac() { return {}; }

    bool operator==(const SearchScope&) const = default;
};
