#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/FileItemUrlSet.h"
#include "Features/RightSidebar/ViewModels/SelectionStats.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

class DirectorySizeService;

// The statistics of a selection of two or more items: counts and file sizes at once from the
// items, folder sizes afterwards from the folder-size service. A newer selection cancels the
// measurement in flight, and a late result is never shown for another selection; reselecting the
// same set of items neither restarts nor repeats a measurement.
//
// Main thread only; it touches no disk itself: which folders can be read is asked on the
// blocking-work pool, and the service measures on its own worker.
class SelectionStatsLoader : public QObject {
    Q_OBJECT
public:
    // Whether a folder's entries can be listed; called on a pool thread.
    using FolderCheck = std::function<bool(const QUrl&)>;

    // `canListFolder` replaces the access check (tests); none keeps the real one.
    explicit SelectionStatsLoader(DirectorySizeService& service, QObject* parent = nullptr,
                                  FolderCheck canListFolder = {});
    ~SelectionStatsLoader() override;

    // None when fewer than two items are loaded.
    const std::optional<SelectionStats>& stats() const { return m_stats; }
    // Whether the folders are being checked or measured.
    bool isMeasuring() const { return m_isChecking || m_task.isRunning(); }

    // Takes the selection in display order. Fewer than two items empty the statistics.
    void load(const QList<FileItem>& items);

signals:
    void statsChanged();

private:
    // Whether `items` hold the URLs last loaded. A selection of another size is told apart in
    // O(1); only one of the same size is compared item by item.
    bool isCurrent(const QList<FileItem>& items);
    void setStats(const std::optional<SelectionStats>& stats);
    void measure(const QList<QUrl>& folders, const SelectionStats& stats);
    void cancelTask();

    DirectorySizeService& m_service;
    FolderCheck m_canList;
    bool m_isChecking = false;
    std::optional<SelectionStats> m_stats;
    QFuture<qint64> m_task;
    QList<FileItem> m_currentItems;
    // The URLs of `m_currentItems`, built on the first comparison that needs them.
    std::optional<FileItemUrlSet> m_currentKey;
    quint64 m_generation = 0;
};
