#include "Infrastructure/Search/ContentTypeTree.h"
#include "Infrastructure/Search/FileSearchService.h"

namespace {

std::optional<MetadataPredicate> combined(std::vector<MetadataPredicate> parts, bool all)
{
    if (parts.empty())
        return std::nullopt;
    if (parts.size() == 1)
        return std::move(parts.front());
    return all ? MetadataPredicate::andOf(std::move(parts))
               : MetadataPredicate::orOf(std::move(parts));
}

// Days are those of the user's calendar, whatever zone a stored date was read in.
QDateTime startOfDay(const QDateTime& moment)
{
    return moment.toLocalTime().date().startOfDay();
}

// The start of the day after `moment`'s day; invalid when the calendar cannot give it.
QDateTime startOfNextDay(const QDateTime& moment)
{
    return moment.toLocalTime().date().addDays(1).startOfDay();
}

} // namespace

std::optional<MetadataPredicate>
FileSearchService::buildPredicate(const QString& query, const SearchFilters& filters,
                                       bool matchAllIfEmpty, const QDateTime& now)
{
    std::vector<MetadataPredicate> parts;
    const QString text = query.trimmed();
    if (!text.isEmpty())
        parts.push_back(MetadataPredicate::displayNameContains(text));
    if (std::optional<MetadataPredicate> type = typePredicate(filters))
        parts.push_back(std::move(*type));
    for (MetadataPredicate& date : datePredicates(filters, now))
        parts.push_back(std::move(date));
    if (parts.empty() && matchAllIfEmpty) {
        // Every item with a content-change date is on or after the distant past.
        parts.push_back(MetadataPredicate::contentChangeOnOrAfter(
            QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)));
    }
    return combined(std::move(parts), true);
}

std::optional<MetadataPredicate>
FileSearchService::typePredicate(const SearchFilters& filters)
{
    if (filters.fileType == SearchKindFilter::fileExtension)
        return extensionPredicate(filters.fileExtension);
    std::vector<MetadataPredicate> parts;
    for (const QString& identifier : contentTypeUTIs(filters.fileType))
        parts.push_back(MetadataPredicate::contentTypeTreeEquals(identifier));
    return combined(std::move(parts), false);
}

std::optional<MetadataPredicate>
FileSearchService::extensionPredicate(const QString& extension)
{
    QString trimmed = extension.trimmed();
    qsizetype first = 0;
    qsizetype last = trimmed.size();
    while (first < last && trimmed.at(first) == u'.')
        ++first;
    while (last > first && trimmed.at(last - 1) == u'.')
        --last;
    const QString cleaned = trimmed.mid(first, last - first).toLower();
    if (cleaned.isEmpty())
        return std::nullopt;
    if (const std::optional<QString> declared = ContentTypeTree::declaredType(cleaned))
        return MetadataPredicate::contentTypeTreeEquals(*declared);
    return MetadataPredicate::fileNameLike(QStringLiteral("*.") + cleaned);
}

QStringList FileSearchService::contentTypeUTIs(SearchKindFilter fileType)
{
    switch (fileType) {
    case SearchKindFilter::all:
    case SearchKindFilter::fileExtension:
        return {};
    case SearchKindFilter::folders:
        return {QStringLiteral("public.folder")};
    case SearchKindFilter::images:
        return {QStringLiteral("public.image")};
    case SearchKindFilter::videos:
        return {QStringLiteral("public.movie")};
    case SearchKindFilter::audio:
        return {QStringLiteral("public.audio")};
    case SearchKindFilter::pdf:
        return {QStringLiteral("com.adobe.pdf")};
    case SearchKindFilter::documents:
        return {QStringLiteral("com.microsoft.word.doc"),
                QStringLiteral("org.openxmlformats.wordprocessingml.document"),
                QStringLiteral("com.apple.iwork.pages.pages"), QStringLiteral("public.rtf"),
                QStringLiteral("org.oasis-open.opendocument.text")};
    case SearchKindFilter::spreadsheets:
        return {QStringLiteral("public.spreadsheet")};
    case SearchKindFilter::presentations:
        return {QStringLiteral("public.presentation")};
    case SearchKindFilter::codeText:
        return {QStringLiteral("public.text")};
    case SearchKindFilter::applications:
        return {QStringLiteral("com.apple.application")};
    case SearchKindFilter::archives:
        return {QStringLiteral("public.archive")};
    }
    return {};
}

std::vector<MetadataPredicate>
FileSearchService::datePredicates(const SearchFilters& filters, const QDateTime& now)
{
    std::vector<MetadataPredicate> parts;
    const auto lower = [&](const QDateTime& bound) {
        if (bound.isValid())
            parts.push_back(MetadataPredicate::contentChangeOnOrAfter(bound));
    };
    const auto upper = [&](const QDateTime& bound) {
        if (bound.isValid())
            parts.push_back(MetadataPredicate::contentChangeBefore(bound));
    };
    switch (filters.dateFilter) {
    case SearchDateFilter::any:
        break;
    case SearchDateFilter::today:
    case SearchDateFilter::week:
    case SearchDateFilter::month:
        if (const std::optional<QDateTime> bound = presetBound(filters.dateFilter, now))
            lower(*bound);
        break;
    case SearchDateFilter::range:
        if (filters.dateStart)
            lower(startOfDay(*filters.dateStart));
        if (filters.dateEnd)
            upper(startOfNextDay(*filters.dateEnd));
        break;
    case SearchDateFilter::onDate:
        if (filters.dateOnDay) {
            lower(startOfDay(*filters.dateOnDay));
            upper(startOfNextDay(*filters.dateOnDay));
        }
        break;
    }
    return parts;
}

std::optional<QDateTime> FileSearchService::presetBound(SearchDateFilter filter,
                                                             const QDateTime& now)
{
    switch (filter) {
    case SearchDateFilter::today:
        return startOfDay(now);
    case SearchDateFilter::week:
        return now.addDays(-7);
    case SearchDateFilter::month:
        return now.addDays(-30);
    default:
        return std::nullopt;
    }
}
