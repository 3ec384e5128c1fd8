#pragma once

#include "Domain/Models/Footprint.h"

#include <QList>
#include <QLocale>
#include <QUuid>

#include <optional>

// Which journal entries the history list shows: newest first, one row per whole 46 points of
// height beyond the first 16 (at least one), and 20 more for every press of the more button.
// Pure; O(entries).
struct OperationHistoryPage {
    // What stands at the right end of a row.
    enum class Marker { none, undoneBadge, irreversibleBadge, undoButton };

    // The entries shown, newest first.
    QList<Footprint> shown;
    // Entries remain beyond the shown ones.
    bool showsMore = false;
    // The entry the next undo would reverse.
    std::optional<QUuid> top;

    // `footprints` oldest first, as the journal keeps them; `height` of the space in points.
    static OperationHistoryPage make(const QList<Footprint>& footprints, std::optional<QUuid> top,
                                     double height, int extraPages);

    // Rows of the first page for a list `height` points high.
    static int baseRowCount(double height);

    // The undone badge, else the irreversible badge, else the undo button for `top`.
    static Marker marker(const Footprint& footprint, const std::optional<QUuid>& top);

    // The local time of day of `timestamp` in `locale`'s short time style, hours and minutes
    // only ("09:41", "9:41 AM").
    static QString timeOfDay(const QDateTime& timestamp, const QLocale& locale);
};
