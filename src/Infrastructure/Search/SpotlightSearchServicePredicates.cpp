#include "Infrastructure/Search/ContentTypeTree.h"
#include "Infrastructure/Search/SpotlightSearchService.h"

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
SpotlightSearchService::buildPredicate(const QString& query, const SpotlightSearchFilters& filters,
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
SpotlightSearchService::typePredicate(const SpotlightSearchFilters& filters)
{
    if (filters.fileType == SpotlightFileTypeFilter::fileExtension)
        return extensionPredicate(filters.fileExtension);
    std::vector<MetadataPredicate> parts;
    for (const QString& identifier : contentTypeUTIs(filters.fileType))
        parts.push_back(MetadataPredicate::contentTypeTreeEquals(identifier));
    return combined(std::move(parts), false);
}

std::optional<MetadataPredicate>
SpotlightSearchService::extensionPredicate(const QString& extension)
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

QStringList SpotlightSearchService::contentTypeUTIs(SpotlightFileTypeFilter fileType)
{
    switch (fileType) {
    case SpotlightFileTypeFilter::all:
    case SpotlightFileTypeFilter::fileExtension:
        return {};
    case SpotlightFileTypeFilter::folders:
        return {QStringLiteral("public.folder")};
    case SpotlightFileTypeFilter::images:
        return {QStringLiteral("public.image")};
    case SpotlightFileTypeFilter::videos:
        return {QStringLiteral("public.movie")};
    case SpotlightFileTypeFilter::audio:
        return {QStringLiteral("public.audio")};
    case SpotlightFileTypeFilter::pdf:
        return {QStringLiteral("com.adobe.pdf")};
    case SpotlightFileTypeFilter::documents:
        return {QStringLiteral("com.microsoft.word.doc"),
                QStringLiteral("org.openxmlformats.wordprocessingml.document"),
                QStringLiteral("com.apple.iwork.pages.pages"), QStringLiteral("public.rtf"),
                QStringLiteral("org.oasis-open.opendocument.text")};
    case SpotlightFileTypeFilter::spreadsheets:
        return {QStringLiteral("public.spreadsheet")};
    case SpotlightFileTypeFilter::presentations:
        return {QStringLiteral("public.presentation")};
    case SpotlightFileTypeFilter::codeText:
        return {QStringLiteral("public.text")};
    case SpotlightFileTypeFilter::applications:
        return {QStringLiteral("com.apple.application")};
    case SpotlightFileTypeFilter::archives:
        return {QStringLiteral("public.archive")};
    }
    return {};
}

std::vector<MetadataPredicate>
SpotlightSearchService::datePredicates(const SpotlightSearchFilters& filters, const QDateTime& now)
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
    case SpotlightDateFilter::any:
        break;
    case SpotlightDateFilter::today:
    case SpotlightDateFilter::week:
    case SpotlightDateFilter::month:
        if (const std::optional<QDateTime> bound = presetBound(filters.dateFilter, now))
            lower(*bound);
        break;
    case SpotlightDateFilter::range:
        if (filters.dateStart)
            lower(startOfDay(*filters.dateStart));
        if (filters.dateEnd)
            upper(startOfNextDay(*filters.dateEnd));
        break;
    case SpotlightDateFilter::onDate:
        if (filters.dateOnDay) {
            lower(startOfDay(*filters.dateOnDay));
            upper(startOfNextDay(*filters.dateOnDay));
        }
        break;
    }
    return parts;
}

std::optional<QDateTime> SpotlightSearchService::presetBound(SpotlightDateFilter filter,
                                                             const QDateTime& now)
{
    switch (filter) {
    case SpotlightDateFilter::today:
        return startOfDay(now);
    case SpotlightDateFilter::week:
        return now.addDays(-7);
    case SpotlightDateFilter::month:
        return now.addDays(-30);
    default:
        return std::nullopt;
    }
}
