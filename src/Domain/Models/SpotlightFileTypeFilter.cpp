/*
 * Converts the file type filter to and from its raw text and builds its translation key. The
 * switch in rawName is the one source of the texts: fromRaw searches allCases for the value whose
 * raw name equals the input, and localizationKey appends the raw name to a prefix except for two
 * cases. A new case therefore needs an entry in both the switch and the list.
 */
#include "Domain/Models/SpotlightFileTypeFilter.h"

QString rawName(SpotlightFileTypeFilter value)
{
    switch (value) {
    case SpotlightFileTypeFilter::all:
        return QStringLiteral("all");
    case SpotlightFileTypeFilter::folders:
        return QStringLiteral("folders");
    case SpotlightFileTypeFilter::images:
        return QStringLiteral("images");
    case SpotlightFileTypeFilter::videos:
        return QStringLiteral("videos");
    case SpotlightFileTypeFilter::audio:
        return QStringLiteral("audio");
    case SpotlightFileTypeFilter::pdf:
        return QStringLiteral("pdf");
    case SpotlightFileTypeFilter::documents:
        return QStringLiteral("documents");
    case SpotlightFileTypeFilter::spreadsheets:
        return QStringLiteral("spreadsheets");
    case SpotlightFileTypeFilter::presentations:
        return QStringLiteral("presentations");
    case SpotlightFileTypeFilter::codeText:
        return QStringLiteral("codeText");
    case SpotlightFileTypeFilter::applications:
        return QStringLiteral("applications");
    case SpotlightFileTypeFilter::archives:
        return QStringLiteral("archives");
    case SpotlightFileTypeFilter::fileExtension:
        return QStringLiteral("fileExtension");
    }
    // Reached only by a value outside the named cases, such as one cast from an integer; the
    // result is then a null string.
    return {};
}

template <> std::optional<SpotlightFileTypeFilter> fromRaw<SpotlightFileTypeFilter>(QStringView raw)
{
    // The comparison is exact and case-sensitive: "pdf" gives pdf, while "PDF" gives nothing. A
    // case left out of allCases could be written but not read back.
    for (SpotlightFileTypeFilter value : SpotlightFileTypeFilters::allCases()) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

namespace SpotlightFileTypeFilters {

const QList<SpotlightFileTypeFilter>& allCases()
{
    static const QList<SpotlightFileTypeFilter> cases{
        SpotlightFileTypeFilter::all,           SpotlightFileTypeFilter::folders,
        SpotlightFileTypeFilter::images,        SpotlightFileTypeFilter::videos,
        SpotlightFileTypeFilter::audio,         SpotlightFileTypeFilter::pdf,
        SpotlightFileTypeFilter::documents,     SpotlightFileTypeFilter::spreadsheets,
        SpotlightFileTypeFilter::presentations, SpotlightFileTypeFilter::codeText,
        SpotlightFileTypeFilter::applications,  SpotlightFileTypeFilter::archives,
        SpotlightFileTypeFilter::fileExtension};
    return cases;
}

} // namespace SpotlightFileTypeFilters

QString localizationKey(SpotlightFileTypeFilter value)
{
    switch (value) {
    // These two keys differ from the raw name. The default branch takes it unchanged, so pdf gives
    // "search.file_type.pdf", and changing a raw name there changes the translation key too.
    case SpotlightFileTypeFilter::codeText:
        return QStringLiteral("search.file_type.code_text");
    case SpotlightFileTypeFilter::fileExtension:
        return QStringLiteral("search.file_type.extension");
    default:
        return QStringLiteral("search.file_type.") + rawName(value);
    }
}
