#pragma once

#include <QString>

// The values the search bar computes from its state and engine each time it is drawn. Pure.
class SearchBarPresentation {
public:
    SearchBarPresentation() = delete;

    // The invalid-pattern mark shows only for an expression search with visible text that the
    // engine could not compile; turning the switch off or clearing the text hides it at once.
    static bool showsInvalidMark(bool useRegex, bool engineRegexInvalid, const QString& query);

    // "12" when every hit is held, "1000 / 2345" when more were found than held; no grouping.
    static QString resultCountText(qsizetype held, qint64 total);
};
