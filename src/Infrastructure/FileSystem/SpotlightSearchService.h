#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/SpotlightSearchFilters.h"
#include "Infrastructure/FileSystem/SpotlightSearchScope.h"

#include <QFuture>
#include <QList>
#include <QObject>

// The search engine of one panel. Holds what the last search found; the file list shows it while
// the panel's search is active. Main thread only; the walk itself runs on the shared pool, and a
// newer search drops the findings of an older one.
class SpotlightSearchService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<FileItem> results READ results NOTIFY resultsChanged)

public:
    using QObject::QObject;

    const QList<FileItem>& results() const { return m_results; }
    // Publishes a search's findings; observers hear only of a changed list.
    void setResults(const QList<FileItem>& results);

    // Starts a search now. "tag:<name>" finds items carrying that Finder tag in the scope;
    // otherwise `useRegex` matches names against the query as a regular expression in the scope's
    // folder, and else names containing the query (ignoring case) that pass `filters`. An invalid
    // expression finds nothing. The future ends when the findings are published.
    QFuture<void> search(const QString& query, const SpotlightSearchScope& scope,
                         const SpotlightSearchFilters& filters, bool useRegex);
    // Forgets a running search and empties the results.
    void clear();

    // The most items one search publishes.
    static constexpr qsizetype maxResults = 5000;

signals:
    void resultsChanged();

private:
    QList<FileItem> m_results;
    quint64 m_generation = 0;
};
