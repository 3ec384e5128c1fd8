#pragma once

#include <QList>
#include <QUrl>

// The process's one preview panel as the Quick Look controller drives it: a list of files, the
// one on show, and who asked for it. Implemented by a window; main thread only.
class QuickLookPanel {
public:
    virtual ~QuickLookPanel() = default;

    virtual bool isVisible() const = 0;
    // Whoever last showed the panel; null when nobody has.
    virtual const void* source() const = 0;
    // Shows `urls` starting at `index` (within the list) on behalf of `source`, and brings the
    // panel up when it is hidden.
    virtual void present(const QList<QUrl>& urls, int index, const void* source) = 0;
    virtual void dismiss() = 0;
};
