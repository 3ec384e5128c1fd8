#include "Infrastructure/FileSystem/SpotlightSearchService.h"

#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QtConcurrent>

#include <functional>

namespace {

const QString tagPrefix = QStringLiteral("tag:");

bool mimeIsOneOf(const QString& mime, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (mime == QLatin1String(name))
            return true;
    }
    return false;
}

bool passesFileType(const QFileInfo& info, const SpotlightSearchFilters& filters)
{
    if (filters.fileType == SpotlightFileTypeFilter::all)
        return true;
    if (filters.fileType == SpotlightFileTypeFilter::folders)
        return info.isDir();
    if (filters.fileType == SpotlightFileTypeFilter::fileExtension)
        return info.suffix().compare(filters.fileExtension, Qt::CaseInsensitive) == 0
               && !filters.fileExtension.isEmpty();
    if (filters.fileType == SpotlightFileTypeFilter::applications)
        return FileItem::isApplicationBundle(std::nullopt, info.isDir(), info.filePath());
    if (info.isDir())
        return false;
    static const QMimeDatabase database;
    const QString mime = database.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
    switch (filters.fileType) {
    case SpotlightFileTypeFilter::images:
        return mime.startsWith(QLatin1String("image/"));
    case SpotlightFileTypeFilter::videos:
        return mime.startsWith(QLatin1String("video/"));
    case SpotlightFileTypeFilter::audio:
        return mime.startsWith(QLatin1String("audio/"));
    case SpotlightFileTypeFilter::pdf:
        return mime == QLatin1String("application/pdf");
    case SpotlightFileTypeFilter::documents:
        return mime.startsWith(QLatin1String("application/vnd.oasis.opendocument.text"))
               || mimeIsOneOf(mime, {"application/msword", "application/rtf",
                                     "application/vnd.openxmlformats-officedocument."
                                     "wordprocessingml.document",
                                     "text/plain", "text/markdown"});
    case SpotlightFileTypeFilter::spreadsheets:
        return mime.contains(QLatin1String("spreadsheet")) || mime.contains(QLatin1String("excel"))
               || mime == QLatin1String("text/csv");
    case SpotlightFileTypeFilter::presentations:
        return mime.contains(QLatin1String("presentation"))
               || mime.contains(QLatin1String("powerpoint"));
    case SpotlightFileTypeFilter::codeText:
        return mime.startsWith(QLatin1String("text/"));
    case SpotlightFileTypeFilter::archives:
        return mimeIsOneOf(mime, {"application/zip", "application/x-tar", "application/gzip",
                                  "application/x-compressed-tar", "application/x-bzip2",
                                  "application/x-xz", "application/x-7z-compressed",
                                  "application/vnd.rar", "application/x-rar"});
    default:
        return true;
    }
}

bool passesDate(const QFileInfo& info, const SpotlightSearchFilters& filters)
{
    const QDateTime modified = info.lastModified();
    const QDateTime now = QDateTime::currentDateTime();
    switch (filters.dateFilter) {
    case SpotlightDateFilter::any:
        return true;
    case SpotlightDateFilter::today:
        return modified.date() == now.date();
    case SpotlightDateFilter::week:
        return modified >= now.addDays(-7);
    case SpotlightDateFilter::month:
        return modified >= now.addMonths(-1);
    case SpotlightDateFilter::range:
        return (!filters.dateStart || modified >= *filters.dateStart)
               && (!filters.dateEnd || modified <= *filters.dateEnd);
    case SpotlightDateFilter::onDate:
        return !filters.dateOnDay || modified.date() == filters.dateOnDay->date();
    }
    return true;
}

// Walks `root` (hidden items included, links not followed) and keeps what `matches` accepts.
QList<FileItem> walk(const QString& root, const std::function<bool(const QFileInfo&)>& matches,
                     QPromise<QList<FileItem>>& promise)
{
    QList<FileItem> found;
    QDirIterator entries(root,
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext() && found.size() < SpotlightSearchService::maxResults) {
        if (promise.isCanceled())
            break;
        const QFileInfo info = entries.nextFileInfo();
        if (matches(info))
            found << FileItemReader::read(QUrl::fromLocalFile(info.filePath()), false);
    }
    return found;
}

} // namespace

void SpotlightSearchService::setResults(const QList<FileItem>& results)
{
    if (m_results == results)
        return;
    m_results = results;
    emit resultsChanged();
}

void SpotlightSearchService::clear()
{
    ++m_generation;
    setResults({});
}

QFuture<void> SpotlightSearchService::search(const QString& query,
                                             const SpotlightSearchScope& scope,
                                             const SpotlightSearchFilters& filters, bool useRegex)
{
    const quint64 generation = ++m_generation;
    const QString root =
        (scope.folder ? *scope.folder : SystemFolderURLs::realHome()).toLocalFile();

    std::function<bool(const QFileInfo&)> matches;
    if (query.startsWith(tagPrefix)) {
        const QString tag = query.mid(tagPrefix.size());
        matches = [tag](const QFileInfo& info) {
            for (const FileItem::TagEntry& entry :
                 FileItemReader::tagEntries(QUrl::fromLocalFile(info.filePath()))) {
                if (entry.first == tag)
                    return true;
            }
            return false;
        };
    } else if (useRegex) {
        const QRegularExpression expression(query);
        if (!expression.isValid() || query.isEmpty()) {
            setResults({});
            return QtFuture::makeReadyFuture();
        }
        matches = [expression](const QFileInfo& info) {
            return expression.match(info.fileName()).hasMatch();
        };
    } else {
        matches = [query, filters](const QFileInfo& info) {
            return (query.isEmpty() || info.fileName().contains(query, Qt::CaseInsensitive))
                   && passesFileType(info, filters) && passesDate(info, filters);
        };
    }
    if (query.trimmed().isEmpty() && filters == SpotlightSearchFilters{}) {
        setResults({});
        return QtFuture::makeReadyFuture();
    }

    return QtConcurrent::run([root, matches](QPromise<QList<FileItem>>& promise) {
               promise.addResult(walk(root, matches, promise));
           })
        .then(MainThread::continuationContext(), [service = QPointer<SpotlightSearchService>(this),
                                                  generation](const QList<FileItem>& found) {
            if (service && generation == service->m_generation)
                service->setResults(found);
        });
}
