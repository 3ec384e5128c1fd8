#pragma once

#include "Domain/Models/ApplicationDeleterCandidate.h"
#include "Domain/Models/TransferCancellation.h"
#include "Infrastructure/Platform/SerialQueue.h"
#include "Infrastructure/Uninstaller/ApplicationDataFolders.h"
#include "Infrastructure/Uninstaller/ApplicationOrigin.h"

#include <QFuture>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

// Turns one application into the list the uninstaller offers: the application itself first
// (with an AppImage, also the launchers in the user's applications folder that start it), then
// the leftovers found directly inside the per-user XDG config, data, cache and state folders,
// ordered by kind and then by size, largest first. Only what the user can remove is scanned
// (ApplicationOrigin): a launcher of the user's own ("*.desktop", its file id being the
// application id; its Name, program and StartupWMClass are its names) or an AppImage of the
// user's (no id; its file name and its launchers' names are its names); a folder never is. A
// launcher of the user's that overrides an installed program's is offered alone.
// Exact id matches start checked, matches by a name only start unchecked; the desktop's own
// folders never match. Symbolic links are offered as links, never followed. Only reads; moves
// nothing.
//
// Runs on its own worker, one scan at a time; every call returns at once.
class ApplicationDeleterScanner {
public:
    // The scanner over this user's folders.
    static ApplicationDeleterScanner& shared();

    explicit ApplicationDeleterScanner(ApplicationDataFolders folders);

    // Where `appURL` comes from, which decides whether it may be scanned at all.
    QFuture<ApplicationOrigin> origin(const QUrl& appURL);

    // The candidates of `appURL`; empty when it is no application the user can remove. Never fails:
    // whatever cannot be read only makes the list shorter or a size 0. Raising `cancellation` ends
    // a running size walk at its next check point; the list still comes back.
    QFuture<QList<ApplicationDeleterCandidate>>
    scan(const QUrl& appURL, std::shared_ptr<TransferCancellation> cancellation = nullptr);

    // The texts leftovers are matched against: the application id first (only when it is one safe
    // path component: not empty, no "/", no NUL, not "." or ".."), then the names, each once.
    // An id or name shorter than 3 characters, a bare reverse-DNS top label ("org", "com") or the
    // name of one of the desktop's own folders ("fonts", "applications", "autostart") never
    // matches.
    static QStringList makeNeedles(const std::optional<QString>& applicationID,
                                   const QStringList& names);

    // Whether a child of a searched folder belongs to the needles: with `fileExtension`, the
    // extension must be exactly it and the rest a needle (ignoring case); without, the name is a
    // needle or starts with a needle and "." (ignoring case).
    static bool childMatches(const QString& childName, const QStringList& needles,
                             const std::optional<QString>& fileExtension);

    // The allocated size on disk of a file, or of everything below a folder (links not followed).
    // Stops after 50,000 entries, or at a check point every 2,048 entries once 1.5 s have passed
    // or `cancellation` is raised; the partial sum stands.
    static qint64 directorySize(const QString& path,
                                const std::shared_ptr<TransferCancellation>& cancellation);

private:
    QList<ApplicationDeleterCandidate>
    scanNow(const QUrl& appURL, const std::shared_ptr<TransferCancellation>& cancellation) const;

    const ApplicationDataFolders m_folders;
    SerialQueue m_worker;
};
