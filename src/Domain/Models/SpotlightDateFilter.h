#pragma once

#include "Domain/Support/RawName.h"

#include <QList>
#include <QString>

#include <optional>

// The date filter of a search: none, a fixed recent period, a range, or one day.
enum class SpotlightDateFilter { any, today, week, month, range, onDate };

QString rawName(SpotlightDateFilter value);
// The case whose raw name equals `raw` exactly; none for any other text.
template <>
std::optional<SpotlightDateFilter> fromRaw<SpotlightDateFilter>(QStringView raw);

namespace SpotlightDateFilters {
const QList<SpotlightDateFilter>& allCases();
} // namespace SpotlightDateFilters
