#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/SearchFilters.h"
#include "Infrastructure/Search/MetadataPredicate.h"
#include "Infrastructure/Search/SearchScope.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class SerialQueue;

// The search engine of one tab. Each request does one of four things: a tag search
// ("tag:" and a token), a bounded regular-expression scan of the current folder's tree (an
// expression, the current folder, no filter), a metadata query built from the name text and the
// filters (a parallel walk, see MetadataQuery), or nothing. The findings arrive later through the
// observed fields; a newer request makes older work stale, and stale work publishes nothing.
//
// Main thread only. Metadata queries walk on the app's compute pool; the scans and the tag
// filtering run on one serial queue of the whole process shared by every tab's engine.
class FileSearchService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<FileItem> results READ results NOTIFY resultsChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(qint64 resultCount READ resultCount NOTIFY resultCountChanged)
    Q_PROPERTY(bool regexInvalid READ regexInvalid NOTIFY regexInvalidChanged)

public:
    // The most items held in `results` per search, and the most entries (or query results) a
    // scan or an expression examines.
    static constexpr qsizetype resultLimit = 1000;
    static constexpr qsizetype scanLimit = 50000;

    // What a scan found: the first items matched, in the order met, and the count of matches.
    struct ScanResult {
        QList<FileItem> results;
        qint64 matchCount = 0;
    };

    explicit FileSearchService(QObject* parent = nullptr);
    ~FileSearchService() override;

    // The items found by the last search, at most `resultLimit`.
    const QList<FileItem>& results() const { return m_results; }
    // Publishes findings; observers hear only of a changed list.
    void setResults(const QList<FileItem>& results);
    bool isSearching() const { return m_isSearching; }
    // Every hit of the last search; may exceed the items held.
    qint64 resultCount() const { return m_resultCount; }
    // The last regular expression failed to compile.
    bool regexInvalid() const { return m_regexInvalid; }

    // Ends whatever runs and starts what the request asks for; returns at once.
    void search(const QString& query, const SearchScope& scope,
                const SearchFilters& filters, bool useRegex);
    // Stops the running query and makes every running scan stale; the results stay.
    void stop();
    // `stop`, then empties the results, the count and the invalid mark.
    void clearResults();

    // Where a whole-computer search walks: the user's real home folder unless set (tests).
    void setAllMacScopes(const QStringList& paths) { m_allMacScopes = paths; }

    // --- The predicate grammar; pure, any thread. `now` stands for the current moment. -------
    static std::optional<MetadataPredicate>
    buildPredicate(const QString& query, const SearchFilters& filters,
                   bool matchAllIfEmpty, const QDateTime& now = QDateTime::currentDateTime());
    static std::optional<MetadataPredicate> typePredicate(const SearchFilters& filters);
    static std::optional<MetadataPredicate> extensionPredicate(const QString& extension);
    static QStringList contentTypeUTIs(SearchKindFilter fileType);
    static std::vector<MetadataPredicate>
    datePredicates(const SearchFilters& filters,
                   const QDateTime& now = QDateTime::currentDateTime());
    static std::optional<QDateTime>
    presetBound(SearchDateFilter filter, const QDateTime& now = QDateTime::currentDateTime());

    // --- Scans and tag matching; pure, any thread (blocking file-system reads). -------------
    // The colour a "tag:" token asks for (1 to 7: a number or a colour word), or none when it
    // asks for a tag name.
    static std::optional<int> colorIndexForTagToken(const QString& token);
    // Whether the item's tags match: by effective colour with a colour index, else by a tag
    // name containing the token (ignoring case).
    static bool tagMatches(const QUrl& url, const QString& token, std::optional<int> colorIndex);
    // Walks the folder's visible tree (pre-order, children by name, packages not entered),
    // examining at most `scanLimit` entries; matches names only, never paths.
    static ScanResult scanFolder(const QUrl& folder, const QRegularExpression& regex,
                                 qsizetype scanLimit, qsizetype resultLimit);
    static ScanResult scanFolderByTag(const QUrl& folder, const QString& token,
                                      std::optional<int> colorIndex, qsizetype scanLimit,
                                      qsizetype resultLimit);
    // The serial queue "co.quenby.Tessaplume.regexFolderScan" that every scan runs on.
    static SerialQueue& scanQueue();

signals:
    void resultsChanged();
    void isSearchingChanged();
    void resultCountChanged();
    void regexInvalidChanged();

private:
    // A started metadata query; raising `cancelled` stops its walk.
    struct QueryHandle {
        std::atomic<bool> cancelled = false;
    };
    struct QueryOutcome {
        QList<FileItem> results;
        qint64 count = 0;
    };

    // The result item of a found path.
    static FileItem makeItem(const QString& path);

    void setIsSearching(bool value);
    void setResultCount(qint64 value);
    void setRegexInvalid(bool value);
    void publish(const QList<FileItem>& results, qint64 count);

    QStringList searchScopes(const SearchScope& scope) const;
    void startQuery(const SearchScope& scope, const MetadataPredicate& predicate);
    void refreshResults(const std::shared_ptr<QueryHandle>& query, const QueryOutcome& outcome);
    void searchByTagToken(const QString& token, const SearchScope& scope);
    void enumerateFolderWithRegex(const QUrl& folder,
                                  const std::shared_ptr<const QRegularExpression>& regex);
    void enumerateFolderByTag(const QUrl& folder, const QString& token);
    void searchAllMacByTag(std::optional<int> colorIndex, const QString& nameToken);

    QList<FileItem> m_results;
    bool m_isSearching = false;
    qint64 m_resultCount = 0;
    bool m_regexInvalid = false;
    std::shared_ptr<QueryHandle> m_query;
    std::shared_ptr<const QRegularExpression> m_activeRegex;
    std::optional<QString> m_activeTagToken;
    quint64 m_tagFilterGeneration = 0;
    QStringList m_allMacScopes;
};
