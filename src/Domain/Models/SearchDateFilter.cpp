#include "Domain/Models/SearchDateFilter.h"

QString rawName(SearchDateFilter value)
{
    switch (value) {
    case SearchDateFilter::any:
        return QStringLiteral("any");
    case SearchDateFilter::today:
        return QStringLiteral("today");
    case SearchDateFilter::week:
        return QStringLiteral("week");
    case SearchDateFilter::month:
        return QStringLiteral("month");
    case SearchDateFilter::range:
        return QStringLiteral("range");
    case SearchDateFilter::onDate:
        return QStringLiteral("onDate");
    }
    return {};
}

template <>
std::optional<SearchDateFilter> fromRaw<SearchDateFilter>(QStringView raw)
{
    for (SearchDateFilter value : SearchDateFilters::allCases()) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

namespace SearchDateFilters {

const QList<SearchDateFilter>& allCases()
{
    static const QList<SearchDateFilter> cases{
        SearchDateFilter::any,   SearchDateFilter::today, SearchDateFilter::week,
        SearchDateFilter::month, SearchDateFilter::range, SearchDateFilter::onDate};
    return cases;
}

} // namespace SearchDateFilters
