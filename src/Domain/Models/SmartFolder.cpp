#include "Domain/Models/SmartFolder.h"

SmartFolder::SmartFolder(QObject* parent)
    : PersistentModel(parent)
{
}

SmartFolder::SmartFolder(const QString& name, const QString& query, PanelSearchScope scope,
                         const std::optional<QString>& scopePath, SearchKindFilter fileType,
                         const QString& fileTypeExtension, SearchDateFilter dateFilter,
                         const std::optional<QDateTime>& dateStart,
                         const std::optional<QDateTime>& dateEnd,
                         const std::optional<QDateTime>& dateOnDay, qint64 sortOrder)
    : m_name(name)
    , m_query(query)
    , m_scopeRaw(rawName(scope))
    , m_scopePath(scopePath)
    , m_fileTypeRaw(rawName(fileType))
    , m_fileTypeExtension(fileTypeExtension)
    , m_dateFilterRaw(rawName(dateFilter))
    , m_dateStart(dateStart)
    , m_dateEnd(dateEnd)
    , m_dateOnDay(dateOnDay)
    , m_sortOrder(sortOrder)
{
}

void SmartFolder::setId(const QUuid& value)
{
    if (assign(m_id, value))
        emit idChanged();
}

void SmartFolder::setName(const QString& value)
{
    if (assign(m_name, value))
        emit nameChanged();
}

void SmartFolder::setQuery(const QString& value)
{
    if (assign(m_query, value))
        emit queryChanged();
}

void SmartFolder::setScopeRaw(const QString& value)
{
    if (assign(m_scopeRaw, value))
        emit scopeRawChanged();
}

void SmartFolder::setScopePath(const std::optional<QString>& value)
{
    if (assign(m_scopePath, value))
        emit scopePathChanged();
}

void SmartFolder::setFileTypeRaw(const QString& value)
{
    if (assign(m_fileTypeRaw, value))
        emit fileTypeRawChanged();
}

void SmartFolder::setFileTypeExtension(const QString& value)
{
    if (assign(m_fileTypeExtension, value))
        emit fileTypeExtensionChanged();
}

void SmartFolder::setDateFilterRaw(const QString& value)
{
    if (assign(m_dateFilterRaw, value))
        emit dateFilterRawChanged();
}

void SmartFolder::setDateStart(const std::optional<QDateTime>& value)
{
    if (assign(m_dateStart, value))
        emit dateStartChanged();
}

void SmartFolder::setDateEnd(const std::optional<QDateTime>& value)
{
    if (assign(m_dateEnd, value))
        emit dateEndChanged();
}

void SmartFolder::setDateOnDay(const std::optional<QDateTime>& value)
{
    if (assign(m_dateOnDay, value))
        emit dateOnDayChanged();
}

void SmartFolder::setSortOrder(qint64 value)
{
    if (assign(m_sortOrder, value))
        emit sortOrderChanged();
}

void SmartFolder::setCreatedAt(const QDateTime& value)
{
    if (assign(m_createdAt, value))
        emit createdAtChanged();
}

SearchFilters SmartFolder::searchFilters() const
{
    SearchFilters filters;
    filters.fileType =
        fromRaw<SearchKindFilter>(m_fileTypeRaw).value_or(SearchKindFilter::all);
    filters.fileExtension = m_fileTypeExtension;
    filters.dateFilter =
        fromRaw<SearchDateFilter>(m_dateFilterRaw).value_or(SearchDateFilter::any);
    filters.dateStart = m_dateStart;
    filters.dateEnd = m_dateEnd;
    filters.dateOnDay = m_dateOnDay;
    return filters;
}
