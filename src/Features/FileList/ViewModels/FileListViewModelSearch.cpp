/*
 * Connects the panel's search state to the file list: it opens and closes the search and starts
 * one from a tag or a saved smart folder. Each start activates the search and fills in its
 * criteria before anything runs.
 */
#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Domain/Models/SmartFolder.h"
#include "Features/Search/ViewModels/PanelSearchState.h"

void FileListViewModel::toggleSearch()
{
    if (!m_search->isActive()) {
        m_search->setIsActive(true);
        return;
    }
    closeSearch();
}

void FileListViewModel::closeSearch()
{
    m_search->close();
    // Changes made while the results were shown appear in a fresh listing.
    QMetaObject::invokeMethod(
        this, [this] { reload(); }, Qt::QueuedConnection);
}

// A tag search is an ordinary query with a "tag:" prefix, so "Red" is searched as "tag:Red".
void FileListViewModel::startSearchByTag(const QString& tagName)
{
    m_search->setIsActive(true);
    m_search->setScope(PanelSearchScope::allMac);
    m_search->setQuery(QStringLiteral("tag:") + tagName);
    m_search->runSearch(m_currentURL);
}

void FileListViewModel::loadSmartFolder(const SmartFolder& folder)
{
    m_search->setIsActive(true);
    m_search->setQuery(folder.query());
    // Any other stored scope is treated as a search everywhere.
    const bool inFolder = folder.scopeRaw() == QLatin1String("currentFolder");
    m_search->setScope(inFolder ? PanelSearchScope::currentFolder : PanelSearchScope::allMac);
    // A stored value that matches no known filter falls back to no restriction; the date filter
    // does the same.
    m_search->setFileType(fromRaw<SearchKindFilter>(folder.fileTypeRaw())
                              .value_or(SearchKindFilter::all));
    m_search->setFileTypeExtension(folder.fileTypeExtension());
    m_search->setDateFilter(
        fromRaw<SearchDateFilter>(folder.dateFilterRaw()).value_or(SearchDateFilter::any));
    if (folder.dateStart())
        m_search->setDateRangeStart(*folder.dateStart());
    if (folder.dateEnd())
        m_search->setDateRangeEnd(*folder.dateEnd());
    if (folder.dateOnDay())
        m_search->setDateOnDay(*folder.dateOnDay());
    const SearchScope scope =
        inFolder && folder.scopePath()
            ? SearchScope::currentFolder(QUrl::fromLocalFile(*folder.scopePath()))
            : SearchScope::allMac();
    // Calls the service directly, as the scope comes from the folder's stored path and not from
    // m_currentURL.
    m_search->service().search(folder.query(), scope, folder.searchFilters(), false);
}
