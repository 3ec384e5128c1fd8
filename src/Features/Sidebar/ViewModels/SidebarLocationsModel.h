#pragma once

#include "Features/Sidebar/ViewModels/SidebarLocationItem.h"
#include "Infrastructure/FileSystem/VolumeMonitor.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class UserDefaults;

// The sidebar's Locations: which places there are (volumes with their capacity and eject state,
// the cloud drive, cloud-storage providers, the Trash), their user-set order, the move of one onto
// another, and the highlight of the place that holds the active folder. Main thread only; volume
// details are read on a worker (`refreshVolumes`).
class SidebarLocationsModel : public QObject {
    Q_OBJECT
public:
    static inline const QString orderKey = QStringLiteral("sidebarLocationsOrder");
    // Longer than a refresh of answering volumes takes on a busy machine.
    static constexpr std::chrono::milliseconds kRefreshPatience{5000};

    // Where the places come from; empty members take the system's own.
    struct Sources {
        std::function<QList<QUrl>()> volumes;
        std::function<QString(const QUrl&)> volumeName;
        std::function<QList<QUrl>()> cloudProviders;
        std::function<std::optional<VolumeMonitor::CapacityInfo>(const QUrl&)> capacity;
        std::function<bool(const QUrl&)> isEjectable;
        QUrl trash;
        // How long a refresh may run before one asked for meanwhile begins beside it: a call on a
        // mount that stopped answering may never return. Empty: kRefreshPatience.
        std::optional<std::chrono::milliseconds> refreshPatience;
    };

    // What one volume refresh found.
    struct VolumeSnapshot {
        QList<QUrl> volumes;
        QHash<QUrl, VolumeMonitor::CapacityInfo> capacities;
        QHash<QUrl, bool> ejectable;
        // The volumes' names as `Sources::volumeName` gives them; a volume without one (not
        // read yet, or not answering) shows its folder's name.
        QHash<QUrl, QString> names;
    };

    SidebarLocationsModel(UserDefaults& defaults, Sources sources = {}, QObject* parent = nullptr);

    // Re-reads volumes, capacities, eject states (on a worker) and the provider folders; emits
    // `changed` once applied. One refresh runs at a time: the asks that come meanwhile make one
    // more, begun when it ends (or once it has outlasted `Sources::refreshPatience`). A refresh
    // that ends after a later-begun one was applied is dropped, so what is shown never goes back
    // to an older reading. The future finishes once a refresh begun at or after the call has
    // ended.
    QFuture<void> refreshVolumes();
    // Applies a finished refresh; emits `changed`.
    void apply(const VolumeSnapshot& snapshot, const QList<QUrl>& providers);

    const QHash<QUrl, VolumeMonitor::CapacityInfo>& capacities() const { return m_capacities; }
    bool isEjectable(const QUrl& volume) const { return m_ejectable.value(volume, false); }

    // The rows in display order: stored ids first in stored order, the rest in build order
    // (volumes, the cloud drive, providers, Trash). Forgets the drag ids of places that are gone.
    QList<SidebarLocationItem> items() const;
    // The stored order: "sidebarLocationsOrder" split at commas, empty pieces dropped.
    QStringList orderList() const;
    // Puts `fromID` just before `toTargetID` and stores every current id; nothing for equal or
    // absent ids.
    void moveLocation(const QString& fromID, const QString& toTargetID);

    // The path the highlight marks for the active folder `current`: the folder itself when a
    // favourite or place is exactly it, else the longest place path that contains it.
    static std::optional<QString> matchPath(const std::optional<QUrl>& current,
                                            const QList<QUrl>& favoriteFolders,
                                            const QList<QUrl>& locationFolders);
    // Standardised path in precomposed Unicode: what the highlight compares.
    static QString comparisonPath(const QUrl& url);

signals:
    void changed();

private:
    QFuture<void> beginRefresh();
    // Begins the refresh that the asks made while another ran wait for.
    void beginFollowUp();
    void refreshEnded(quint64 refresh, const VolumeSnapshot& snapshot,
                      const QList<QUrl>& providers);
    QString volumeTitle(const QUrl& volume) const;

    UserDefaults& m_defaults;
    Sources m_sources;
    QList<QUrl> m_volumes;
    QHash<QUrl, VolumeMonitor::CapacityInfo> m_capacities;
    QHash<QUrl, bool> m_ejectable;
    QHash<QUrl, QString> m_names;
    QList<QUrl> m_providers;
    // Refreshes in the order they began, and the latest of them applied.
    quint64 m_refreshesBegun = 0;
    quint64 m_refreshShown = 0;
    // Whether the latest refresh begun has yet to end.
    bool m_refreshRunning = false;
    // Kept by the asks that wait for the next refresh; null while none waits.
    std::shared_ptr<QPromise<void>> m_followUp;
    // Runs out when the running refresh has outlasted its patience.
    QTimer m_refreshPatience;
};
