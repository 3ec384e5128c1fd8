#pragma once

#include "Domain/Support/RawName.h"

#include <QList>
#include <QString>

#include <optional>

// The date filter of a search: none, a fixed recent period, a range, or one day.
enum class SearchDateFilter { any, today, week, month, range, onDate };

QString rawName(SearchDateFilter value);
// The case whose raw name equals `raw` exactly; none for any other text.
template <>
std::optional<SearchDateFilter> fromRaw<SearchDateFilter>(QStringView raw);

namespace SearchDateFilters {
const QList<SearchDateFilter>& allCases();
} // namespace SearchDateFilters
