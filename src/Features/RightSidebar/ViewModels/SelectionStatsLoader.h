#pragma once

#include "Domain/Models/FileItem.h"
#include "Features/RightSidebar/ViewModels/SelectionStats.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <optional>

class DirectorySizeService;

// The statistics of a selection of two or more items: counts and file sizes at once from the
// items, folder sizes afterwards from the folder-size service. A newer selection cancels the
// measurement in flight, and a late result is never shown for another selection; reselecting the
// same set of items neither restarts nor repeats a measurement.
//
// Main thread only; the service measures on its own worker.
class SelectionStatsLoader : public QObject {
    Q_OBJECT
public:
    explicit SelectionStatsLoader(DirectorySizeService& service, QObject* parent = nullptr);
    ~SelectionStatsLoader() override;

    // None when fewer than two items are loaded.
    const std::optional<SelectionStats>& stats() const { return m_stats; }
    // Whether a folder measurement is in flight.
    bool isMeasuring() const { return m_task.isRunning(); }

    // Takes the selection in display order. Fewer than two items empty the statistics.
    void load(const QList<FileItem>& items);

signals:
    void statsChanged();

private:
    void setStats(const std::optional<SelectionStats>& stats);
    void cancelTask();

    DirectorySizeService& m_service;
    std::optional<SelectionStats> m_stats;
    QFuture<qint64> m_task;
    QSet<QUrl> m_currentKey;
    quint64 m_generation = 0;
};
