#pragma once

#include "Domain/Models/SearchDateFilter.h"
#include "Domain/Models/SearchKindFilter.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The filters of one search beside its text and scope.
struct SearchFilters {
    SearchKindFilter fileType = SearchKindFilter::all;
    QString fileExtension;
    SearchDateFilter dateFilter = SearchDateFilter::any;
    std::optional<QDateTime> dateStart;
    std::optional<QDateTime> dateEnd;
    std::optional<QDateTime> dateOnDay;

    bool operator==(const SearchFilters&) const = default;
};
