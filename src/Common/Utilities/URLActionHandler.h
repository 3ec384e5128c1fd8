#pragma once

#include "Common/Utilities/URLAction.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Receives the URLs other programs hand to the app and the tray's navigations, keeps
// only targets that exist and queues them until the main window drains the queues, so URLs that
// arrive before the window exists are acted on when it is shown. Every enqueue posts
// NotificationName::tessaplumeHandleURLAction (no object). Ignored URLs leave no message and no log
// line. Main thread only.
class URLActionHandler {
public:
    static inline const QString handleNotificationName =
        QStringLiteral("TessaplumeHandleURLAction");

    static URLActionHandler& shared();

    // A folder the system opened with the app: queued as a trusted navigation when `url` is a
    // file URL of an existing folder.
    void openFolder(const QUrl& url);

    // Any other URL, as the raw text it arrived as: a "tessaplume:" action whose existing
    // targets are queued for confirmation. An action that names a list file
    // ("tessaplume://open?list=handover-…", HandOverList) is read and checked on
    // BlockingWorkPool and queued when that is done.
    void handle(const QString& rawUrl);

    // The tray's navigation; dropped when `url` names no existing folder.
    void navigateTrusted(const QUrl& url, bool fromTray);

    // Reads a "tessaplume:" URL from its raw text, without normalising it: the scheme, the host
    // ("open", or "bookmark" with the path "/add") and the "paths" query items compare exactly;
    // each "paths" value is percent-decoded (a plus stays a plus) into the bytes of an absolute
    // path without NUL (any other value is left out), which becomes the URL of its text form
    // (FileNameBytes; its leading slashes made one). Nothing for any other text. O(length).
    static std::optional<URLAction> parse(const QString& rawUrl);

    // The list file a "tessaplume:" URL names instead of its paths (its "list" query item), with
    // the action it asks for; nothing for any other URL.
    struct ListReference {
        URLAction::Kind kind;
        QString name;
    };
    static std::optional<ListReference> listReference(const QString& rawUrl);

    // `action` with only its existing targets, in order; nothing when none is left. Stats each path: any thread.
    static std::optional<URLAction> existingTargets(const URLAction& action);

    // The queued entries, in arrival order; the handler keeps empty queues.
    QList<URLAction> takePendingActions();
    QList<TrustedNavigation> takePendingTrustedNavigations();

    const QList<URLAction>& pendingActions() const { return m_pendingActions; }
    const QList<TrustedNavigation>& pendingTrustedNavigations() const
    {
        return m_pendingTrustedNavigations;
    }

private:
    void enqueue(const URLAction& action);
    void announce();

    QList<URLAction> m_pendingActions;
    QList<TrustedNavigation> m_pendingTrustedNavigations;
};
