#pragma once

#include <QList>
#include <QUrl>

#include <optional>

// The back and forward history of one tab. A plain value: the tab assigns a changed copy, so its
// observers see one change per navigation. Never touches the file system; whether a location
// still exists is for the caller to decide. Main thread (not shared).
struct NavigationHistory {
    // Earlier locations, oldest first; going back returns to the last entry.
    QList<QUrl> back;
    // Locations left by going back, oldest first; going forward returns to the last entry.
    QList<QUrl> forward;
    // The location shown now; always standardised.
    QUrl current;
    // The most entries `back` and `forward` keep.
    qsizetype maxDepth = kDefaultMaxDepth;

    static constexpr qsizetype kDefaultMaxDepth = 50;

    NavigationHistory() = default;
    // A history at `initialURL` (standardised) with nothing back or forward.
    explicit NavigationHistory(const QUrl& initialURL, qsizetype maxDepth = kDefaultMaxDepth);

    // Moves to `url`. Showing the current location again (a reload) changes nothing; otherwise
    // the current location goes to `back` (oldest entries beyond `maxDepth` are dropped) and
    // `forward` is emptied.
    void push(const QUrl& url);
    // Returns to the last entry of `back` and returns it, or nothing (and no change) when `back` is
    // empty. The current location goes to `forward`, which keeps at most `maxDepth` entries.
    std::optional<QUrl> goBack();
    // Returns to the last entry of `forward` and returns it, or nothing (and no change) when
    // `forward` is empty. The current location goes to `back`.
    std::optional<QUrl> goForward();

    // A local URL with dot segments resolved, repeated and trailing slashes dropped, so that one
    // folder has one spelling; other URLs get their dot segments resolved only.
    static QUrl standardized(const QUrl& url);

    bool operator==(const NavigationHistory&) const = default;
};
