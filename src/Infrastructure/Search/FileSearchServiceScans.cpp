#include "Domain/Models/StandardTag.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/Platform/ComputePool.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/SerialQueue.h"
#include "Infrastructure/Search/FileSearchService.h"
#include "Infrastructure/Search/MetadataQuery.h"
#include "Infrastructure/Search/VisibleTreeWalk.h"

#include <QPointer>
#include <QtConcurrent>

namespace {

const std::pair<const char*, int> colourWords[] = {
    {"gray", 1}, {"grey", 1},   {"green", 2}, {"purple", 3},
    {"blue", 4}, {"yellow", 5}, {"red", 6},   {"orange", 7},
};

} // namespace

SerialQueue& FileSearchService::scanQueue()
{
    static SerialQueue queue(QStringLiteral("co.quenby.Tessaplume.regexFolderScan"));
    return queue;
}

std::optional<int> FileSearchService::colorIndexForTagToken(const QString& token)
{
    QStringView digits(token);
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    const bool isNumber = !digits.isEmpty()
                          && std::all_of(digits.begin(), digits.end(),
                                         [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (isNumber) {
        bool parsed = false;
        const int value = token.toInt(&parsed);
        if (parsed && value >= 1 && value <= 7)
            return value;
    }
    const QString lowered = token.toLower();
    for (const auto& [word, index] : colourWords) {
        if (lowered == QLatin1String(word))
            return index;
    }
    return std::nullopt;
}

bool FileSearchService::tagMatches(const QUrl& url, const QString& token,
                                        std::optional<int> colorIndex)
{
    for (const FileItem::TagEntry& entry : FileItemReader::tagEntries(url)) {
        if (colorIndex) {
            if (StandardTag::colorIndex(entry.first).value_or(entry.second) == *colorIndex)
                return true;
        } else if (entry.first.contains(token, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

FileSearchService::ScanResult
FileSearchService::scanFolder(const QUrl& folder, const QRegularExpression& regex,
                                   qsizetype scanLimit, qsizetype resultLimit)
{
    ScanResult scan;
    VisibleTreeWalk::walk(folder.toLocalFile(), scanLimit,
                          [&](const QString& path, const QString& name) {
                              if (regex.match(name).hasMatch()) {
                                  ++scan.matchCount;
                                  if (scan.results.size() < resultLimit)
                                      scan.results << makeItem(path);
                              }
                              return true;
                          });
    return scan;
}

FileSearchService::ScanResult
FileSearchService::scanFolderByTag(const QUrl& folder, const QString& token,
                                        std::optional<int> colorIndex, qsizetype scanLimit,
                                        qsizetype resultLimit)
{
    ScanResult scan;
    VisibleTreeWalk::walk(folder.toLocalFile(), scanLimit,
                          [&](const QString& path, const QString&) {
                              if (tagMatches(QUrl::fromLocalFile(path), token, colorIndex)) {
                                  ++scan.matchCount;
                                  if (scan.results.size() < resultLimit)
                                      scan.results << makeItem(path);
                              }
                              return true;
                          });
    return scan;
}

void FileSearchService::enumerateFolderWithRegex(
    const QUrl& folder, const std::shared_ptr<const QRegularExpression>& regex)
{
    setIsSearching(true);
    MainThread::relay(scanQueue().async([folder, regex] {
            return scanFolder(folder, *regex, scanLimit, resultLimit);
        }))
        .then(MainThread::continuationContext(),
              [engine = QPointer<FileSearchService>(this), regex](const ScanResult& scan) {
                  // Only the very expression object of the current request may publish.
                  if (engine && engine->m_activeRegex == regex)
                      engine->publish(scan.results, scan.matchCount);
              });
}

void FileSearchService::searchByTagToken(const QString& token,
                                              const SearchScope& scope)
{
    stop();
    setRegexInvalid(false);
    m_activeRegex.reset();
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty()) {
        setResults({});
        setResultCount(0);
        m_activeTagToken.reset();
        return;
    }
    if (scope.folder) {
        enumerateFolderByTag(*scope.folder, trimmed);
        return;
    }
    m_activeTagToken.reset();
    searchAllMacByTag(colorIndexForTagToken(trimmed), trimmed);
}

void FileSearchService::enumerateFolderByTag(const QUrl& folder, const QString& token)
{
    setIsSearching(true);
    m_activeTagToken = token;
    const std::optional<int> colorIndex = colorIndexForTagToken(token);
    MainThread::relay(scanQueue().async([folder, token, colorIndex] {
            return scanFolderByTag(folder, token, colorIndex, scanLimit, resultLimit);
        }))
        .then(MainThread::continuationContext(),
              [engine = QPointer<FileSearchService>(this), token](const ScanResult& scan) {
                  if (engine && engine->m_activeTagToken == token)
                      engine->publish(scan.results, scan.matchCount);
              });
}

void FileSearchService::searchAllMacByTag(std::optional<int> colorIndex,
                                               const QString& nameToken)
{
    auto handle = std::make_shared<QueryHandle>();
    const quint64 generation = m_tagFilterGeneration;
    const QStringList scopes = searchScopes(SearchScope::allMac());
    m_query = handle;
    setIsSearching(true);
    MainThread::relay(QtConcurrent::run(ComputePool::instance(),
                                        [scopes, handle] {
                                            return MetadataQuery::gather(
                                                scopes, MetadataPredicate::hasUserTags(), scanLimit,
                                                handle->cancelled);
                                        }))
        .then(MainThread::continuationContext(),
              [engine = QPointer<FileSearchService>(this), handle, colorIndex, nameToken,
               generation](const MetadataQuery::Gathered& gathered) {
                  if (!engine || engine->m_query != handle)
                      return;
                  QStringList paths;
                  for (const MetadataQuery::Hit& hit : gathered.firstHits)
                      paths << hit.path;
                  // The index may be older than the files: tags are read again now.
                  MainThread::relay(scanQueue().async([paths, colorIndex, nameToken] {
                          ScanResult scan;
                          for (const QString& path : paths) {
                              if (!tagMatches(QUrl::fromLocalFile(path), nameToken, colorIndex))
                                  continue;
                              ++scan.matchCount;
                              if (scan.results.size() < resultLimit)
                                  scan.results << makeItem(path);
                          }
                          return scan;
                      }))
                      .then(MainThread::continuationContext(),
                            [engine, generation](const ScanResult& scan) {
                                if (engine && engine->m_tagFilterGeneration == generation)
                                    engine->publish(scan.results, scan.matchCount);
                            });
              });
}
