#pragma once

#include "Domain/Models/PanelSearchScope.h"
#include "Domain/Models/SearchDateFilter.h"
#include "Domain/Models/SearchKindFilter.h"
#include "Infrastructure/Search/FileSearchService.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>

// The search of one tab: what the search bar and the filter toolbar hold, and the engine that
// serves the tab. While `isActive`, the tab's list shows the engine's results instead of the
// folder. No setter searches: `runSearch` turns a burst of changes into one engine request, sent
// after a pause with the values of the moment it was asked for. Main thread only.
class PanelSearchState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool useRegex READ useRegex WRITE setUseRegex NOTIFY useRegexChanged)
    Q_PROPERTY(PanelSearchScope scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(
        SearchKindFilter fileType READ fileType WRITE setFileType NOTIFY fileTypeChanged)
    Q_PROPERTY(QString fileTypeExtension READ fileTypeExtension WRITE setFileTypeExtension NOTIFY
                   fileTypeExtensionChanged)
    Q_PROPERTY(
        SearchDateFilter dateFilter READ dateFilter WRITE setDateFilter NOTIFY dateFilterChanged)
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
    SearchKindFilter fileType() const { return m_fileType; }
    void setFileType(SearchKindFilter value);
    const QString& fileTypeExtension() const { return m_fileTypeExtension; }
    void setFileTypeExtension(const QString& value);
    SearchDateFilter dateFilter() const { return m_dateFilter; }
    void setDateFilter(SearchDateFilter value);
    const QDateTime& dateRangeStart() const { return m_dateRangeStart; }
    void setDateRangeStart(const QDateTime& value);
    const QDateTime& dateRangeEnd() const { return m_dateRangeEnd; }
    void setDateRangeEnd(const QDateTime& value);
    const QDateTime& dateOnDay() const { return m_dateOnDay; }
    void setDateOnDay(const QDateTime& value);

    // The filters of the criteria, as the engine takes them: the extension always, each date
    // only for the date filter it belongs to.
    SearchFilters currentFilters() const;
    // Whether the search narrows anything: a visible query, a file type, or a date filter. The
    // scope, the expression switch and the extension text do not count by themselves.
    bool hasActiveCriteria() const;

    // Closes the search: every criterion back to its default (the dates to now), the scheduled
    // search forgotten and the engine's work stopped and its results emptied.
    void close();
    // Sends the criteria as they are now to the engine after the delay, replacing a request
    // still waiting; the scope `currentFolder` searches `currentFolder`. O(1).
    void runSearch(const QUrl& currentFolder);
    // Whether a request waits for its delay.
    bool hasPendingSearch() const { return m_scheduled.isActive(); }
    // The pause before a scheduled search runs (300 ms); tests shorten it.
    void setSearchDelay(std::chrono::milliseconds delay) { m_scheduled.setInterval(delay); }

    // The tab's engine; made with the state and never replaced.
    FileSearchService& service() { return *m_service; }
    const FileSearchService& service() const { return *m_service; }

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
    SearchKindFilter m_fileType = SearchKindFilter::all;
    QString m_fileTypeExtension;
    SearchDateFilter m_dateFilter = SearchDateFilter::any;
    QDateTime m_dateRangeStart = QDateTime::currentDateTime();
    QDateTime m_dateRangeEnd = m_dateRangeStart;
    QDateTime m_dateOnDay = m_dateRangeStart;
    // A request as it was asked for; later edits of the fields do not change it.
    struct Request {
        QString query;
        SearchScope scope;
        SearchFilters filters;
        bool useRegex = false;
    };

    QTimer m_scheduled;
    Request m_scheduledRequest;
    FileSearchService* m_service;
};
