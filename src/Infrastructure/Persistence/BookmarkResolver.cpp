/*
 * Turns the stored reference of a deck entry into a URL and manages the accesses opened for URLs
 * outside the home folder. `startAccess` goes through `resolve`, so a cached failure ends it
 * before any access is tried. The cache and the access list both go by entry id but are filled
 * separately: an entry may have a cached URL and hold no access. When other code changes an
 * entry's data, `invalidate` has to run before the next `resolve`, or the old URL is served.
 */
#include "Infrastructure/Persistence/BookmarkResolver.h"

#include "Domain/Models/BookmarkItem.h"
#include "Domain/Support/AppError.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Platform/PathProbe.h"
#include "Infrastructure/Platform/ItemReference.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

BookmarkResolver::BookmarkResolver(QObject* parent)
    : QObject(parent)
{
}

BookmarkResolver::~BookmarkResolver() = default;

BookmarkResolution BookmarkResolver::resolve(BookmarkItem& item)
{
    if (const auto cached = m_cache.constFind(item.id()); cached != m_cache.constEnd())
        return *cached;
    // Resolving stats the stored path. On a mount that stopped answering the entry counts as
    // where it was, uncached, and is resolved for good once the mount answers.
    if (const std::optional<QString> stored = ItemReference::storedPath(item.bookmarkData());
        stored && PathProbe::kindWithin(*stored) == PathProbe::Kind::notAnswering)
        return BookmarkResolution::resolved(QUrl::fromLocalFile(*stored));
    ItemReference::Resolution resolution;
    try {
        resolution = ItemReference::resolve(item.bookmarkData(),
                                                     ItemReference::Scope::withAccess);
    } catch (const AppError&) {
        // Resolving without access can still name the location when access cannot be had, so the
        // entry counts as unresolved only when this second attempt fails too.
        try {
            resolution = ItemReference::resolve(item.bookmarkData(),
                                                         ItemReference::Scope::none);
        } catch (const AppError& error) {
            AppLog::error(
                LogCategory::general,
                QStringLiteral("Bookmark resolve failed for item %1: %2")
                    .arg(item.id().toString(QUuid::WithoutBraces).toUpper(), error.description()));
            m_cache.insert(item.id(), BookmarkResolution::unresolved());
            return BookmarkResolution::unresolved();
        }
    }
    m_cache.insert(item.id(), BookmarkResolution::resolved(resolution.url));
    if (resolution.isStale)
        scheduleStaleRefresh(item, resolution.url);
    return BookmarkResolution::resolved(resolution.url);
}

void BookmarkResolver::scheduleStaleRefresh(BookmarkItem& item, const QUrl& url)
{
    // An entry invalidated while its renewal still waits can be resolved and found stale again;
    // the set keeps that from queueing a second renewal.
    if (m_refreshInFlight.contains(item.id()))
        return;
    m_refreshInFlight.insert(item.id());
    // The entry and the resolver may both be gone when the timer fires. The guarded pointers are
    // null then, and the id is copied because the log line needs it even without the entry.
    QPointer<BookmarkItem> entry = &item;
    QPointer<BookmarkResolver> self = this;
    const QUuid id = item.id();
    // The receiver is the application, not this resolver, so the renewal still writes the entry's
    // new data when the resolver has gone meanwhile.
    QTimer::singleShot(0, QCoreApplication::instance(), [entry, self, id, url] {
        try {
            const QByteArray data = ItemReference::createScopedOrPlain(url);
            if (entry) {
                entry->setBookmarkData(data);
                if (ModelContext* context = entry->modelContext())
                    context->save();
            }
            if (self)
                self->m_cache.insert(id, BookmarkResolution::resolved(url));
        } catch (const AppError& error) {
            AppLog::notice(
                LogCategory::general,
                QStringLiteral("Stale bookmark refresh failed for item %1: %2")
                    .arg(id.toString(QUuid::WithoutBraces).toUpper(), error.description()));
            // With the result dropped, the next `resolve` reads the stored data again and can
            // schedule another renewal.
            if (self)
                self->m_cache.remove(id);
        }
        if (self)
            self->m_refreshInFlight.remove(id);
    });
}

std::optional<QUrl> BookmarkResolver::startAccess(BookmarkItem& item)
{
    const BookmarkResolution resolution = resolve(item);
    if (!resolution.url)
        return std::nullopt;
    const QUrl url = *resolution.url;
    if (SystemFolderURLs::isWithinHomeScope(url))
        return url;
    // A held access moves to the end without being started again, so a single stop still balances
    // it. With the order A, B, C, a request for A gives B, C, A, and B is the next to be stopped.
    for (qsizetype index = 0; index < m_scopeStack.size(); ++index) {
        if (m_scopeStack[index].id == item.id()) {
            const Access access = m_scopeStack.takeAt(index);
            m_scopeStack.append(access);
            return access.url;
        }
    }
    if (ItemReference::startAccessing(url)) {
        if (m_scopeStack.size() >= kMaxAccesses)
            ItemReference::stopAccessing(m_scopeStack.takeFirst().url);
        m_scopeStack.append({item.id(), url});
    }
    // The URL is returned even when access was not granted; nothing was listed then, so nothing is
    // stopped later.
    return url;
}

void BookmarkResolver::invalidate(const BookmarkItem& item)
{
    m_cache.remove(item.id());
    // An id is listed at most once, since `startAccess` moves an existing access instead of adding
    // another, so the search may end at the first match.
    for (qsizetype index = 0; index < m_scopeStack.size(); ++index) {
        if (m_scopeStack[index].id == item.id()) {
            ItemReference::stopAccessing(m_scopeStack.takeAt(index).url);
            return;
        }
    }
}

void BookmarkResolver::releaseAll()
{
    for (const Access& access : std::as_const(m_scopeStack))
        ItemReference::stopAccessing(access.url);
    m_scopeStack.clear();
    m_cache.clear();
}

QList<QUuid> BookmarkResolver::accessOrder() const
{
    QList<QUuid> ids;
    for (const Access& access : m_scopeStack)
        ids.append(access.id);
    return ids;
}
