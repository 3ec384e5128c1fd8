#pragma once

#include "Domain/Support/RawName.h"

#include <QList>
#include <QString>

#include <optional>

// The file-type filter of a search; `fileExtension` filters by the extension held beside it.
enum class SearchKindFilter {
    all,
    folders,
    images,
    videos,
    audio,
    pdf,
    documents,
    spreadsheets,
    presentations,
    codeText,
    applications,
    archives,
    fileExtension
};

QString rawName(SearchKindFilter value);
// The case whose raw name equals `raw` exactly; none for any other text.
template <>
std::optional<SearchKindFilter> fromRaw<SearchKindFilter>(QStringView raw);

// The localisation key of the case's title: "search.file_type." and the case name in snake case
// ("search.file_type.code_text"); the extension case is "search.file_type.extension".
QString localizationKey(SearchKindFilter value);

namespace SearchKindFilters {
const QList<SearchKindFilter>& allCases();
} // namespace SearchKindFilters
