/*
 * Plain value whose defaults restrict neither file type nor date; the fields are independent, so
 * nothing here ties the dates to the chosen date filter.
 */
#pragma once

#include "Domain/Models/SpotlightDateFilter.h"
#include "Domain/Models/SpotlightFileTypeFilter.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The filters of one search beside its text and scope.
struct SpotlightSearchFilters {
    SpotlightFileTypeFilter fileType = SpotlightFileTypeFilter::all;
    QString fileExtension;
    SpotlightDateFilter dateFilter = SpotlightDateFilter::any;
    std::optional<QDateTime> dateStart;
    std::optional<QDateTime> dateEnd;
    std::optional<QDateTime> dateOnDay;

    // Compares all six members, so a leftover date makes two values differ even when dateFilter is
    // any.
    bool operator==(const SpotlightSearchFilters&) const = default;
};
