#include "Domain/Models/SearchKindFilter.h"

QString rawName(SearchKindFilter value)
{
    switch (value) {
    case SearchKindFilter::all:
        return QStringLiteral("all");
    case SearchKindFilter::folders:
        return QStringLiteral("folders");
    case SearchKindFilter::images:
        return QStringLiteral("images");
    case SearchKindFilter::videos:
        return QStringLiteral("videos");
    case SearchKindFilter::audio:
        return QStringLiteral("audio");
    case SearchKindFilter::pdf:
        return QStringLiteral("pdf");
    case SearchKindFilter::documents:
        return QStringLiteral("documents");
    case SearchKindFilter::spreadsheets:
        return QStringLiteral("spreadsheets");
    case SearchKindFilter::presentations:
        return QStringLiteral("presentations");
    case SearchKindFilter::codeText:
        return QStringLiteral("codeText");
    case SearchKindFilter::applications:
        return QStringLiteral("applications");
    case SearchKindFilter::archives:
        return QStringLiteral("archives");
    case SearchKindFilter::fileExtension:
        return QStringLiteral("fileExtension");
    }
    return {};
}

template <> std::optional<SearchKindFilter> fromRaw<SearchKindFilter>(QStringView raw)
{
    for (SearchKindFilter value : SearchKindFilters::allCases()) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

namespace SearchKindFilters {

const QList<SearchKindFilter>& allCases()
{
    static const QList<SearchKindFilter> cases{
        SearchKindFilter::all,           SearchKindFilter::folders,
        SearchKindFilter::images,        SearchKindFilter::videos,
        SearchKindFilter::audio,         SearchKindFilter::pdf,
        SearchKindFilter::documents,     SearchKindFilter::spreadsheets,
        SearchKindFilter::presentations, SearchKindFilter::codeText,
        SearchKindFilter::applications,  SearchKindFilter::archives,
        SearchKindFilter::fileExtension};
    return cases;
}

} // namespace SearchKindFilters

QString localizationKey(SearchKindFilter value)
{
    switch (value) {
    case SearchKindFilter::codeText:
        return QStringLiteral("search.file_type.code_text");
    case SearchKindFilter::fileExtension:
        return QStringLiteral("search.file_type.extension");
    default:
        return QStringLiteral("search.file_type.") + rawName(value);
    }
}
