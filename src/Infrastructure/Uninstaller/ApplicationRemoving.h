#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// How the uninstaller's model removes items, so tests can stand in for the Trash and the desktop.
// Every call returns at once.
class ApplicationRemoving {
public:
    struct RecycleResult {
        // (original, location in the Trash) of each item moved.
        QList<std::pair<QUrl, QUrl>> pairs;
        // The items not moved, in the given order.
        QList<QUrl> remaining;
    };

    virtual ~ApplicationRemoving() = default;

    // Moves the items to the Trash in one request.
    virtual QFuture<RecycleResult> recycle(const QList<QUrl>& urls) = 0;
    // A second, separate attempt for one item the first request left; nothing when the item is
    // gone, else why it is still there.
    virtual QFuture<std::optional<QString>> removeSingly(const QUrl& url) = 0;
    // Shows the items to the user in a file manager window, for removal by hand. Main thread.
    virtual void reveal(const QList<QUrl>& urls) = 0;
};
