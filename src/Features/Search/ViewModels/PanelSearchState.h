#pragma once

#include "Domain/Models/PanelSearchScope.h"
#include "Domain/Models/SpotlightDateFilter.h"
#include "Domain/Models/SpotlightFileTypeFilter.h"
#include "Infrastructure/FileSystem/SpotlightSearchService.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>

// The search of one tab: whether it is open, and the engine that serves it. While `isActive`,
// the tab's list shows the engine's results instead of the folder. Main thread only.
class PanelSearchState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool useRegex READ useRegex WRITE setUseRegex NOTIFY useRegexChanged)
    Q_PROPERTY(PanelSearchScope scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(
        SpotlightFileTypeFilter fileType READ fileType WRITE setFileType NOTIFY fileTypeChanged)
    Q_PROPERTY(QString fileTypeExtension READ fileTypeExtension WRITE setFileTypeExtension NOTIFY
                   fileTypeExtensionChanged)
    Q_PROPERTY(
        SpotlightDateFilter dateFilter READ dateFilter WRITE setDateFilter NOTIFY dateFilterChanged)
    Q_PROPERTY(QDateTime dateRangeStart READ dateRangeStart WRITE setDateRangeStart NOTIFY
                   dateRangeStartChanged)
    Q_PROPERTY(
        QDateTime dateRangeEnd READ dateRangeEnd WRITE setDateRangeEnd NOTIFY dateRangeEndChanged)
    Q_PROPERTY(QDateTime dateOnDay READ dateOnDay WRITE setDateOnDay NOTIFY dateOnDayChanged)

public:
    explicit PanelSearchState(QObject* parent = nullptr);

    bool isActive() const { return m_isActive; }
    void setIsActive(bool value);

    // The criteria of the search bar; each setter signals only a changed value.
    const QString& query() const { return m_query; }
    void setQuery(const QString& value);
    bool useRegex() const { return m_useRegex; }
    void setUseRegex(bool value);
    PanelSearchScope scope() const { return m_scope; }
    void setScope(PanelSearchScope value);
    SpotlightFileTypeFilter fileType() const { return m_fileType; }
    void setFileType(SpotlightFileTypeFilter value);
    const QString& fileTypeExtension() const { return m_fileTypeExtension; }
    void setFileTypeExtension(const QString& value);
    SpotlightDateFilter dateFilter() const { return m_dateFilter; }
    void setDateFilter(SpotlightDateFilter value);
    const QDateTime& dateRangeStart() const { return m_dateRangeStart; }
    void setDateRangeStart(const QDateTime& value);
    const QDateTime& dateRangeEnd() const { return m_dateRangeEnd; }
    void setDateRangeEnd(const QDateTime& value);
    const QDateTime& dateOnDay() const { return m_dateOnDay; }
    void setDateOnDay(const QDateTime& value);

    // The filters of the criteria, as the engine takes them.
    SpotlightSearchFilters filters() const;

    // Closes the search: every criterion back to its default (the dates to now), the scheduled
    // search forgotten and the results emptied.
    void close();
    // Runs the engine with the criteria after the delay, replacing a search still scheduled; the
    // scope `currentFolder` searches `currentFolder`.
    void runSearch(const QUrl& currentFolder);
    // The pause before a scheduled search runs (300 ms); tests shorten it.
    void setSearchDelay(std::chrono::milliseconds delay) { m_scheduled.setInterval(delay); }

    // The tab's engine; made with the state and never replaced.
    SpotlightSearchService& service() { return *m_service; }
    const SpotlightSearchService& service() const { return *m_service; }

signals:
    void isActiveChanged();
    void queryChanged();
    void useRegexChanged();
    void scopeChanged();
    void fileTypeChanged();
    void fileTypeExtensionChanged();
    void dateFilterChanged();
    void dateRangeStartChanged();
    void dateRangeEndChanged();
    void dateOnDayChanged();

private:
    bool m_isActive = false;
    QString m_query;
    bool m_useRegex = false;
    PanelSearchScope m_scope = PanelSearchScope::currentFolder;
    SpotlightFileTypeFilter m_fileType = SpotlightFileTypeFilter::all;
    QString m_fileTypeExtension;
    SpotlightDateFilter m_dateFilter = SpotlightDateFilter::any;
    QDateTime m_dateRangeStart = QDateTime::currentDateTime();
    QDateTime m_dateRangeEnd = m_dateRangeStart;
    QDateTime m_dateOnDay = m_dateRangeStart;
    QTimer m_scheduled;
    QUrl m_scheduledFolder;
    SpotlightSearchService* m_service;
};
