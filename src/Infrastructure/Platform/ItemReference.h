#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// A stored reference to a local item: a small versioned record of its absolute path and file
// identity (device and inode), and whether it was made for access (`withAccess`). It resolves by
// path; an item at that path with another identity (replaced, or another volume mounted there)
// resolves as stale.
//
// File permissions alone decide access on Linux, so starting and stopping access only keep a
// count per path (which shows leaked or doubled accesses). Any thread.
class ItemReference {
public:
    enum class Scope { none, withAccess };

    struct Resolution {
        QUrl url;
        bool isStale = false;
    };

    // Bookmark data for the existing local item at `url`. Throws BookmarkError (notLocalFile,
    // itemNotFound).
    static QByteArray create(const QUrl& url, Scope scope);

    // The item `data` names. Asking for `withAccess` on a reference made without it fails.
    // Throws BookmarkError (malformedData, scopeMissing, itemNotFound when nothing is at the
    // path any more).
    static Resolution resolve(const QByteArray& data, Scope scope);

    // What saved tabs keep of a folder: a reference with access, else a plain one, else
    // nothing when neither can be made.
    static std::optional<QByteArray> createPreferringScope(const QUrl& url);
    // A reference with access, else a plain one; throws the plain attempt's BookmarkError
    // when neither can be made.
    static QByteArray createScopedOrPlain(const QUrl& url);
    // The URL of saved bookmark data, resolved with access, else without; nothing when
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
