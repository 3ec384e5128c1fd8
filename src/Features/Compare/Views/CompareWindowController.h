#pragma once

#include <QPointer>
#include <QUrl>

#include <optional>

#include "Features/Compare/Views/CompareView.h"

// Owns the app's one compare window: `show` opens it, or brings the open one to the front
// unchanged. Closing the window frees it with its model; the next `show` starts afresh.
// Main thread only.
class CompareWindowController {
public:
    static CompareWindowController& shared();

    // Opens a new window prefilled with `prefillURL` (ignored when nothing exists there), or
    // raises the open one and ignores the prefill. With `secondPrefillURL` too, two existing
    // folders are offered as the pair to compare.
    void show(const std::optional<QUrl>& prefillURL,
              const std::optional<QUrl>& secondPrefillURL = std::nullopt);

    // The open window, if any.
    CompareView* window() const { return m_window; }

private:
    QPointer<CompareView> m_window;
};
