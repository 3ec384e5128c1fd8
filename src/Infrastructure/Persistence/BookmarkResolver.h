#pragma once

#include "Infrastructure/Persistence/BookmarkResolution.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QUuid>

class BookmarkItem;

// Turns deck entries' bookmark data into URLs, remembering each result (failures too) by entry id
// until `invalidate` or `releaseAll`, so views may ask on every paint. A bookmark reported stale
// is renewed on a later turn of the event loop, one renewal per entry at a time. Keeps at most
// `kMaxAccesses` accesses open, stopping the least recently requested first;
// locations inside the home folder need none. Main thread only.
class BookmarkResolver : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxAccesses = 32;

    explicit BookmarkResolver(QObject* parent = nullptr);
    ~BookmarkResolver() override;

    // The cached resolution, else resolves (with access first, then plain), logs a failure
    // once and caches the result. O(1) after the first call.
    BookmarkResolution resolve(BookmarkItem& item);
    // Resolves and starts (or refreshes) access to the URL; nothing when unresolved.
    std::optional<QUrl> startAccess(BookmarkItem& item);
    // Forgets the entry's resolution and stops its access.
    void invalidate(const BookmarkItem& item);
    // Stops every access this resolver started, oldest first, and empties the cache.
    void releaseAll();

    // The entries holding access, oldest first.
    QList<QUuid> accessOrder() const;

private:
    struct Access {
        QUuid id;
        QUrl url;
    };
    void scheduleStaleRefresh(BookmarkItem& item, const QUrl& url);

    QHash<QUuid, BookmarkResolution> m_cache;
    QList<Access> m_scopeStack;
    QSet<QUuid> m_refreshInFlight;
};
