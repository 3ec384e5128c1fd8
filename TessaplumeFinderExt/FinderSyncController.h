#pragma once

#include "AppURLBuilder.h"

#include <QString>
#include <QStringList>

#include <optional>

// The file-manager extension: what the "Open in Tessaplume" and "Add to Tessaplume" actions of
// the desktop's file managers run. Takes the selection (else the folder the menu was opened
// on) from the command line, builds the app's URL and asks the desktop to open it, which starts
// or activates the app; the app confirms before acting. Nothing is shown or logged.
//
// Command line: tessaplume-finder-ext (open|add) [--target PATH] [--target-uri URI] [--] PATH…
//               tessaplume-finder-ext --menu
class FinderSyncController {
public:
    // The two menu titles, in menu order.
    static QStringList menuTitles();

    struct Request {
        AppURLBuilder::Action action = AppURLBuilder::Action::open;
        QStringList selection;
        std::optional<QString> targeted;
    };

    // Reads the command line (without the program name); nothing for a malformed one.
    // Relative paths are taken against `workingDirectory`.
    static std::optional<Request> parse(const QStringList& arguments,
                                        const QString& workingDirectory);

    // The selection when it is not empty, else the targeted folder, else nothing: absolute
    // paths without a trailing slash, in order, repeats kept.
    static QStringList targetPaths(const Request& request);

    // Opens `url` with $TESSAPLUME_URL_OPENER, else "xdg-open", started with the URL as its
    // only argument (never through a shell) and not waited for. False when it cannot start.
    static bool open(const QByteArray& url);

    // The whole command: 0 when done (also when there was nothing to send), 2 for a malformed
    // command line, 1 when the opener could not be started.
    static int run(const QStringList& arguments, const QString& workingDirectory);
};
