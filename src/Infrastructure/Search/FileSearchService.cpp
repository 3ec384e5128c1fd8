#include "Infrastructure/Search/FileSearchService.h"

#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Platform/ComputePool.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Search/MetadataQuery.h"

#include <QPointer>
#include <QtConcurrent>

FileSearchService::FileSearchService(QObject* parent)
    : QObject(parent)
{
}

FileSearchService::~FileSearchService()
{
    stop();
}

FileItem FileSearchService::makeItem(const QString& path)
{
    return FileItemReader::read(QUrl::fromLocalFile(path), false);
}

void FileSearchService::setResults(const QList<FileItem>& results)
{
    if (m_results == results)
        return;
    m_results = results;
    emit resultsChanged();
}

void FileSearchService::setIsSearching(bool value)
{
    if (m_isSearching == value)
        return;
    m_isSearching = value;
    emit isSearchingChanged();
}

void FileSearchService::setResultCount(qint64 value)
{
    if (m_resultCount == value)
        return;
    m_resultCount = value;
    emit resultCountChanged();
}

void FileSearchService::setRegexInvalid(bool value)
{
    if (m_regexInvalid == value)
        return;
    m_regexInvalid = value;
    emit regexInvalidChanged();
}

void FileSearchService::publish(const QList<FileItem>& results, qint64 count)
{
    setResults(results);
    setResultCount(count);
    setIsSearching(false);
}

void FileSearchService::search(const QString& query, const SearchScope& scope,
                                    const SearchFilters& filters, bool useRegex)
{
    stop();
    setRegexInvalid(false);
    m_activeRegex.reset();
    m_activeTagToken.reset();

    const QString text = query.trimmed();
    if (text.startsWith(QLatin1String("tag:"), Qt::CaseInsensitive)) {
        const QString token = text.mid(4).trimmed();
        if (!token.isEmpty()) {
            searchByTagToken(token, scope);
            return;
        }
    }

    if (useRegex && !text.isEmpty()) {
        auto compiled = std::make_shared<const QRegularExpression>(
            text, QRegularExpression::CaseInsensitiveOption);
        if (!compiled->isValid()) {
            setRegexInvalid(true);
            setResults({});
            setResultCount(0);
            return;
        }
        m_activeRegex = std::move(compiled);
    }

    if (m_activeRegex && scope.folder && !buildPredicate(QString(), filters, false).has_value()) {
        enumerateFolderWithRegex(*scope.folder, m_activeRegex);
        return;
    }

    const QString nameText = useRegex ? QString() : text;
    const std::optional<MetadataPredicate> predicate =
        buildPredicate(nameText, filters, m_activeRegex != nullptr);
    if (!predicate) {
        setResults({});
        setResultCount(0);
        return;
    }
    startQuery(scope, *predicate);
}

void FileSearchService::stop()
{
    if (m_query) {
        m_query->cancelled = true;
        m_query.reset();
    }
    ++m_tagFilterGeneration;
    // A scan that finishes after the search was stopped (closed) must not bring results back.
    m_activeRegex.reset();
    m_activeTagToken.reset();
    setIsSearching(false);
}

void FileSearchService::clearResults()
{
    stop();
    setResults({});
    setResultCount(0);
    setRegexInvalid(false);
}

QStringList FileSearchService::searchScopes(const SearchScope& scope) const
{
    if (scope.folder)
        return {scope.folder->toLocalFile()};
    return m_allMacScopes.isEmpty() ? QStringList{SystemFolderURLs::realHomePath()}
                                    : m_allMacScopes;
}

void FileSearchService::startQuery(const SearchScope& scope,
                                        const MetadataPredicate& predicate)
{
    auto handle = std::make_shared<QueryHandle>();
    m_query = handle;
    setIsSearching(true);
    const QStringList scopes = searchScopes(scope);
    const std::shared_ptr<const QRegularExpression> regex = m_activeRegex;
    MainThread::relay(
        QtConcurrent::run(ComputePool::instance(),
                          [scopes, predicate, regex, handle] {
                              // Items are built here, off the main thread: each costs file-system
                              // reads.
                              const MetadataQuery::Gathered gathered = MetadataQuery::gather(
                                  scopes, predicate, regex ? scanLimit : resultLimit,
                                  handle->cancelled);
                              QueryOutcome outcome;
                              if (!regex) {
                                  // Each item costs a few file-system reads: they are made side by
                                  // side.
                                  outcome.results = QtConcurrent::blockingMapped<QList<FileItem>>(
                                      ComputePool::instance(), gathered.firstHits,
                                      [&handle](const MetadataQuery::Hit& hit) {
                                          return handle->cancelled ? FileItem()
                                                                   : makeItem(hit.path);
                                      });
                                  outcome.count = gathered.hitCount;
                                  return outcome;
                              }
                              for (const MetadataQuery::Hit& hit : gathered.firstHits) {
                                  if (handle->cancelled)
                                      break;
                                  if (!regex->match(hit.displayName).hasMatch())
                                      continue;
                                  ++outcome.count;
                                  if (outcome.results.size() < resultLimit)
                                      outcome.results << makeItem(hit.path);
                              }
                              return outcome;
                          }))
        .then(MainThread::continuationContext(),
              [engine = QPointer<FileSearchService>(this), handle](const QueryOutcome& outcome) {
                  if (engine)
                      engine->refreshResults(handle, outcome);
              });
}

void FileSearchService::refreshResults(const std::shared_ptr<QueryHandle>& query,
                                            const QueryOutcome& outcome)
{
    if (!m_query || m_query != query)
        return;
    publish(outcome.results, outcome.count);
}
