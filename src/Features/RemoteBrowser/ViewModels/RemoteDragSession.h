#pragma once

#include "Domain/Models/RemoteFileEntry.h"

#include <QDateTime>
#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class RemoteBrowserViewModel;

// Hands a drag of remote rows to a local drop target inside this process: the drag itself carries
// only the marker type "co.quenby.Tessaplume.remote-promise"; what is dragged waits here. Holds at
// most one drag and gives it away at most once. Main thread only.
class RemoteDragSession {
public:
    static constexpr const char* markerMimeType = "co.quenby.Tessaplume.remote-promise";
    static constexpr double kMaxAgeSeconds = 30;

    struct Active {
        QUuid connectionID;
        QList<RemoteFileEntry> entries;
        QPointer<RemoteBrowserViewModel> sourceViewModel;
        QDateTime startedAt;
        // The drag's own data: a drop carrying this very object comes from this process.
        QPointer<QMimeData> dragData = {};
    };

    static RemoteDragSession& shared();

    const std::optional<Active>& active() const { return m_active; }
    void setActive(std::optional<Active> active) { m_active = std::move(active); }

    // Takes the session out: returned only while younger than `maxAge` seconds and while its
    // source model lives. Afterwards `active()` is always empty.
    std::optional<Active> consumeIfRecent(double maxAge);

    // The clock the age is measured with; tests move it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    RemoteDragSession() = default;

    std::optional<Active> m_active;
    std::function<QDateTime()> m_clock;
};
