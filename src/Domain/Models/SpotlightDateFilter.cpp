#include "Domain/Models/SpotlightDateFilter.h"

QString rawName(SpotlightDateFilter value)
{
    switch (value) {
    case SpotlightDateFilter::any:
        return QStringLiteral("any");
    case SpotlightDateFilter::today:
        return QStringLiteral("today");
    case SpotlightDateFilter::week:
        return QStringLiteral("week");
    case SpotlightDateFilter::month:
        return QStringLiteral("month");
    case SpotlightDateFilter::range:
        return QStringLiteral("range");
    case SpotlightDateFilter::onDate:
        return QStringLiteral("onDate");
    }
    return {};
}

template <>
std::optional<SpotlightDateFilter> fromRaw<SpotlightDateFilter>(QStringView raw)
{
    for (SpotlightDateFilter value : SpotlightDateFilters::allCases()) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

namespace SpotlightDateFilters {

const QList<SpotlightDateFilter>& allCases()
{
    static const QList<SpotlightDateFilter> cases{
        SpotlightDateFilter::any,   SpotlightDateFilter::today, SpotlightDateFilter::week,
        SpotlightDateFilter::month, SpotlightDateFilter::range, SpotlightDateFilter::onDate};
    return cases;
}

} // namespace SpotlightDateFilters
