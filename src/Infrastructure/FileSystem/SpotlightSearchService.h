#pragma once

#include "Domain/Models/FileItem.h"

#include <QList>
#include <QObject>

// The search engine of one panel. Holds what the last search found; the file list shows it while
// the panel's search is active. Main thread only.
class SpotlightSearchService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<FileItem> results READ results NOTIFY resultsChanged)

public:
    using QObject::QObject;

    const QList<FileItem>& results() const { return m_results; }
    // Publishes a search's findings; observers hear only of a changed list.
    void setResults(const QList<FileItem>& results);

signals:
    void resultsChanged();

private:
    QList<FileItem> m_results;
};
