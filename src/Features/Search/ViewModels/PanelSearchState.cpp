/*
 * Holds the criteria of a search, announces changes to them and passes them to the engine after a
 * pause. The setters share one helper that stores a new value and then signals it. `runSearch`
 * freezes the criteria into a request and restarts a single-shot timer, whose timeout hands that
 * request to the service.
 */
#include "Features/Search/ViewModels/PanelSearchState.h"

namespace {

template <typename Value, typename Signal>
void assign(Value& field, const Value& value, PanelSearchState* state, Signal signal)
{
    // An equal value ends here without a signal, which also stops two-way bindings from looping.
    // The field is written before the signal, so slots already read the new value.
    if (field == value)
        return;
    field = value;
    emit(state->*signal)();
}

} // namespace

PanelSearchState::PanelSearchState(QObject* parent)
    : QObject(parent)
    , m_service(new FileSearchService(this))
{
    m_scheduled.setSingleShot(true);
    m_scheduled.setInterval(std::chrono::milliseconds(300));
    // The timer dies with the state, so a waiting request never outlives it.
    connect(&m_scheduled, &QTimer::timeout, this, [this] {
        // A copy, so the arguments stay intact if anything reached from `search` schedules another
        // request.
        const Request request = m_scheduledRequest;
        m_service->search(request.query, request.scope, request.filters, request.useRegex);
    });
}

void PanelSearchState::setIsActive(bool value)
{
    assign(m_isActive, value, this, &PanelSearchState::isActiveChanged);
}

void PanelSearchState::setQuery(const QString& value)
{
    assign(m_query, value, this, &PanelSearchState::queryChanged);
}

void PanelSearchState::setUseRegex(bool value)
{
    assign(m_useRegex, value, this, &PanelSearchState::useRegexChanged);
}

void PanelSearchState::setScope(PanelSearchScope value)
{
    assign(m_scope, value, this, &PanelSearchState::scopeChanged);
}

void PanelSearchState::setFileType(SearchKindFilter value)
{
    assign(m_fileType, value, this, &PanelSearchState::fileTypeChanged);
}

void PanelSearchState::setFileTypeExtension(const QString& value)
{
    assign(m_fileTypeExtension, value, this, &PanelSearchState::fileTypeExtensionChanged);
}

void PanelSearchState::setDateFilter(SearchDateFilter value)
{
    assign(m_dateFilter, value, this, &PanelSearchState::dateFilterChanged);
}

void PanelSearchState::setDateRangeStart(const QDateTime& value)
{
    assign(m_dateRangeStart, value, this, &PanelSearchState::dateRangeStartChanged);
}

void PanelSearchState::setDateRangeEnd(const QDateTime& value)
{
    assign(m_dateRangeEnd, value, this, &PanelSearchState::dateRangeEndChanged);
}

void PanelSearchState::setDateOnDay(const QDateTime& value)
{
    assign(m_dateOnDay, value, this, &PanelSearchState::dateOnDayChanged);
}

SearchFilters PanelSearchState::currentFilters() const
{
    SearchFilters filters;
    filters.fileType = m_fileType;
    filters.fileExtension = m_fileTypeExtension;
    filters.dateFilter = m_dateFilter;
    // Dates of a filter that is not chosen stay at the defaults of `SearchFilters`, although this
    // object still remembers them.
    if (m_dateFilter == SearchDateFilter::range) {
        filters.dateStart = m_dateRangeStart;
        filters.dateEnd = m_dateRangeEnd;
    }
    if (m_dateFilter == SearchDateFilter::onDate)
        filters.dateOnDay = m_dateOnDay;
    return filters;
}

bool PanelSearchState::hasActiveCriteria() const
{
    return !m_query.trimmed().isEmpty() || m_fileType != SearchKindFilter::all
           || m_dateFilter != SearchDateFilter::any;
}

void PanelSearchState::close()
{
    setIsActive(false);
    setQuery({});
    setUseRegex(false);
    setScope(PanelSearchScope::currentFolder);
    setFileType(SearchKindFilter::all);
    setFileTypeExtension({});
    setDateFilter(SearchDateFilter::any);
    // Taken once so that all three dates are equal.
    const QDateTime now = QDateTime::currentDateTime();
    setDateRangeStart(now);
    setDateRangeEnd(now);
    setDateOnDay(now);
    // Stopped after the setters: a slot that answers one of their signals with `runSearch` would
    // otherwise leave a request waiting after the close.
    m_scheduled.stop();
    m_service->clearResults();
}

void PanelSearchState::runSearch(const QUrl& currentFolder)
{
    // Each call starts the pause over: calls at 0, 100 and 200 ms with a 300 ms delay give one
    // search at about 500 ms, with the criteria of the last call.
    m_scheduled.stop();
    m_scheduledRequest = Request{m_query,
                                 m_scope == PanelSearchScope::allMac
                                     ? SearchScope::allMac()
                                     : SearchScope::currentFolder(currentFolder),
                                 currentFilters(), m_useRegex};
    m_scheduled.start();
}
