#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Bookmark data of our own, standing in for the platform's security-scoped bookmarks: a small
// versioned record of a local item's absolute path and file identity (device and inode), and
// whether it was made with security scope. It resolves by path; an item at that path with another
// identity (replaced, or another volume mounted there) resolves as stale.
//
// Access to a security-scoped location needs no grant here, so starting and stopping access only
// keep a count per path (which shows leaked or doubled accesses). Any thread.
class SecurityScopedBookmark {
public:
    enum class Scope { none, securityScoped };

    struct Resolution {
        QUrl url;
        bool isStale = false;
    };

    // Bookmark data for the existing local item at `url`. Throws BookmarkError (notLocalFile,
    // itemNotFound).
    static QByteArray create(const QUrl& url, Scope scope);

    // The item `data` names. Asking for `securityScoped` on a bookmark made without scope fails,
    // as it does on the platform. Throws BookmarkError (malformedData, scopeMissing, itemNotFound
    // when nothing is at the path any more).
    static Resolution resolve(const QByteArray& data, Scope scope);

    // What saved tabs keep of a folder: a security-scoped bookmark, else a plain one, else
    // nothing when neither can be made.
    static std::optional<QByteArray> createPreferringScope(const QUrl& url);
    // A security-scoped bookmark, else a plain one; throws the plain attempt's BookmarkError
    // when neither can be made.
    static QByteArray createScopedOrPlain(const QUrl& url);
    // The URL of saved bookmark data, resolved with security scope, else without; nothing when
    // both fail. Staleness is not looked at.
    static std::optional<QUrl> resolvePreferringScope(const QByteArray& data);
    // The path stored in the data, read without asking the disk; none for malformed data.
    static std::optional<QString> storedPath(const QByteArray& data);

    // Starts access to `url`; true when granted (always, for a local URL).
    static bool startAccessing(const QUrl& url);
    // Ends one access started by `startAccessing`.
    static void stopAccessing(const QUrl& url);
    // Accesses to `url` started and not yet stopped.
    static int openAccessCount(const QUrl& url);
};
