#include "Infrastructure/FileSystem/SpotlightSearchService.h"

void SpotlightSearchService::setResults(const QList<FileItem>& results)
{
    if (m_results == results)
        return;
    m_results = results;
    emit resultsChanged();
}
