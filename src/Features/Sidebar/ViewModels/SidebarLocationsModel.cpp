#include "Features/Sidebar/ViewModels/SidebarLocationsModel.h"

#include "Domain/Models/NavigationHistory.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/Sidebar/ViewModels/LocationIDRegistry.h"
#include "Features/Sidebar/ViewModels/SidebarListMove.h"
#include "Infrastructure/FileSystem/MountedVolumes.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/PathProbe.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include <QPointer>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <climits>

SidebarLocationsModel::SidebarLocationsModel(UserDefaults& defaults, Sources sources,
                                             QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_sources(std::move(sources))
{
    if (!m_sources.volumes)
        m_sources.volumes = [] { return MountedVolumes::urls(); };
    if (!m_sources.volumeName)
        m_sources.volumeName = &MountedVolumes::name;
    if (!m_sources.cloudProviders)
        m_sources.cloudProviders = &SystemFolderURLs::cloudStorageProviders;
    if (!m_sources.capacity)
        m_sources.capacity = [](const QUrl& url) { return VolumeMonitor::capacityInfo(url); };
    if (!m_sources.isEjectable)
        m_sources.isEjectable = [](const QUrl& url) { return VolumeMonitor::isEjectable(url); };
    if (m_sources.trash.isEmpty())
        m_sources.trash =
            QUrl::fromLocalFile(FreedesktopTrash().homeTrashPath() + QStringLiteral("/files"));
    // The providers come from the clients' files, read with the volumes' details on a worker.
    m_volumes = m_sources.volumes();
    m_refreshPatience.setSingleShot(true);
    m_refreshPatience.setInterval(m_sources.refreshPatience.value_or(kRefreshPatience));
    connect(&m_refreshPatience, &QTimer::timeout, this, [this] {
        if (m_followUp)
            beginFollowUp();
    });
}

namespace {

constexpr std::chrono::milliseconds kVolumeWait{500};

} // namespace

QFuture<void> SidebarLocationsModel::refreshVolumes()
{
    // Refreshes side by side read each volume twice over, wait on each other's stats and end in
    // any order. Only one that outlasted its patience has the next begun beside it.
    if (!m_refreshRunning || !m_refreshPatience.isActive())
        return beginRefresh();
    if (!m_followUp) {
        m_followUp = std::make_shared<QPromise<void>>();
        m_followUp->start();
    }
    return m_followUp->future();
}

void SidebarLocationsModel::beginFollowUp()
{
    const std::shared_ptr<QPromise<void>> asked = std::exchange(m_followUp, nullptr);
    beginRefresh().then(MainThread::continuationContext(), [asked] { asked->finish(); });
}

QFuture<void> SidebarLocationsModel::beginRefresh()
{
    m_refreshRunning = true;
    m_refreshPatience.start();
    auto volumes = m_sources.volumes;
    auto volumeName = m_sources.volumeName;
    auto capacity = m_sources.capacity;
    auto ejectable = m_sources.isEjectable;
    auto providers = m_sources.cloudProviders;
    const quint64 refresh = ++m_refreshesBegun;
    return MainThread::relay(QtConcurrent::run(BlockingWorkPool::instance(),
                             [volumes, volumeName, capacity, ejectable, providers] {
                                 VolumeSnapshot snapshot;
                                 snapshot.volumes = volumes();
                                 for (const QUrl& url : std::as_const(snapshot.volumes)) {
                                     // A volume that stopped answering keeps its row without
                                     // figures, and does not hold back the others'.
                                     if (PathProbe::kindWithin(url.toLocalFile(), kVolumeWait)
                                         == PathProbe::Kind::notAnswering)
                                         continue;
                                     snapshot.names.insert(url, volumeName(url));
                                     if (const auto info = capacity(url))
                                         snapshot.capacities.insert(url, *info);
                                     snapshot.ejectable.insert(url, ejectable(url));
                                 }
                                 return std::make_pair(snapshot, providers());
                             }))
        .then(MainThread::continuationContext(),
              [self = QPointer<SidebarLocationsModel>(this), refresh](
                  const std::pair<VolumeSnapshot, QList<QUrl>>& result) {
                  if (self)
                      self->refreshEnded(refresh, result.first, result.second);
              });
}

void SidebarLocationsModel::refreshEnded(quint64 refresh, const VolumeSnapshot& snapshot,
                                         const QList<QUrl>& providers)
{
    // One that outlasted its patience can end after the refresh begun beside it, perhaps after
    // an unmount: its older reading would bring the gone volume back with no change left to take
    // it away.
    if (refresh > m_refreshShown) {
        m_refreshShown = refresh;
        apply(snapshot, providers);
    }
    if (refresh != m_refreshesBegun)
        return;
    m_refreshRunning = false;
    m_refreshPatience.stop();
    if (m_followUp)
        beginFollowUp();
}

void SidebarLocationsModel::apply(const VolumeSnapshot& snapshot, const QList<QUrl>& providers)
{
    m_volumes = snapshot.volumes;
    m_capacities = snapshot.capacities;
    m_ejectable = snapshot.ejectable;
    m_names = snapshot.names;
    m_providers = providers;
    emit changed();
}

QString SidebarLocationsModel::volumeTitle(const QUrl& volume) const
{
    // Read with the capacities off the main thread: the name asks the file system, which on a
    // mount that stopped answering never replies.
    if (const QString name = m_names.value(volume); !name.isEmpty())
        return name;
    const QString path = volume.toLocalFile();
    const QString last = path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    return FileNameBytes::displayed(last.isEmpty() ? path : last);
}

QStringList SidebarLocationsModel::orderList() const
{
    return m_defaults.string(orderKey).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QList<SidebarLocationItem> SidebarLocationsModel::items() const
{
    QList<SidebarLocationItem> built;
    for (const QUrl& volume : m_volumes) {
        const bool ejectable = m_ejectable.value(volume, false);
        // A cloud drive mounted as a file system (rclone) is one row: the volume's, which can be
        // ejected, under the provider's name.
        const QString title = m_providers.contains(volume) ? SystemFolderURLs::displayName(volume)
                                                           : volumeTitle(volume);
        built.append(
            {QStringLiteral("volume:") + volume.toLocalFile(), SidebarLocationItem::Kind::volume,
             volume, title,
             ejectable ? QStringLiteral("externaldrive") : QStringLiteral("internaldrive")});
    }
    for (const QUrl& provider : m_providers) {
        if (m_volumes.contains(provider))
            continue;
        built.append({QStringLiteral("cloud:") + provider.toLocalFile(),
                      SidebarLocationItem::Kind::cloud, provider,
                      SystemFolderURLs::displayName(provider), QStringLiteral("icloud")});
    }
    if (UserSetting::flag(Setting::showLocationTrash, m_defaults)) {
        built.append({QStringLiteral("trash"), SidebarLocationItem::Kind::trash, m_sources.trash,
                      L10n::text("sidebar.trash"), QStringLiteral("trash")});
    }

    const QStringList order = orderList();
    QHash<QString, int> position;
    for (qsizetype i = order.size() - 1; i >= 0; --i)
        position.insert(order[i], static_cast<int>(i));
    std::stable_sort(built.begin(), built.end(),
                     [&](const SidebarLocationItem& a, const SidebarLocationItem& b) {
                         return position.value(a.id, INT_MAX) < position.value(b.id, INT_MAX);
                     });

    QSet<QString> ids;
    for (const SidebarLocationItem& item : std::as_const(built))
        ids.insert(item.id);
    LocationIDRegistry::shared().prune(ids);
    return built;
}

void SidebarLocationsModel::moveLocation(const QString& fromID, const QString& toTargetID)
{
    QStringList ids;
    for (const SidebarLocationItem& item : items())
        ids.append(item.id);
    const auto moved = movedBefore(ids, fromID, toTargetID);
    if (!moved)
        return;
    m_defaults.set(orderKey, moved->join(QLatin1Char(',')));
    emit changed();
}

QString SidebarLocationsModel::comparisonPath(const QUrl& url)
{
    return NavigationHistory::standardized(url).path().normalized(QString::NormalizationForm_C);
}

std::optional<QString> SidebarLocationsModel::matchPath(const std::optional<QUrl>& current,
                                                        const QList<QUrl>& favoriteFolders,
                                                        const QList<QUrl>& locationFolders)
{
    if (!current)
        return std::nullopt;
    const QString path = comparisonPath(*current);
    QStringList locationPaths;
    for (const QUrl& url : locationFolders)
        locationPaths.append(comparisonPath(url));
    for (const QUrl& url : favoriteFolders) {
        if (comparisonPath(url) == path)
            return path;
    }
    if (locationPaths.contains(path))
        return path;
    std::optional<QString> best;
    for (const QString& candidate : std::as_const(locationPaths)) {
        if (candidate.isEmpty())
            continue;
        const QString prefix =
            candidate.endsWith(QLatin1Char('/')) ? candidate : candidate + QLatin1Char('/');
        if (path.startsWith(prefix) && (!best || candidate.size() > best->size()))
            best = candidate;
    }
    return best;
}
