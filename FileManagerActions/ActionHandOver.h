#pragma once

#include "AppURLBuilder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The file-manager extension: what the "Open in Tessaplume" and "Add to Tessaplume" actions of
// the desktop's file managers run. Takes the selection (else the folder the menu was opened on)
// from the command line as the file system's bytes, builds the app's URL and asks the desktop to
// open it, which starts or activates the app; the app confirms before acting. A selection too
// long for one command-line argument travels in a list file in the app's private folder. Errors
// go to standard error.
//
// Command line:
//   tessaplume-file-manager-actions (open|add) [--target PATH] [--target-uri URI] [--] PATH…
//   tessaplume-file-manager-actions --menu
class ActionHandOver {
public:
    // The two menu titles, in menu order.
    static QStringList menuTitles();

    struct Request {
        AppURLBuilder::Action action = AppURLBuilder::Action::open;
        QList<QByteArray> selection;
        std::optional<QByteArray> targeted;
    };

    // Reads the command line (without the program name); nothing for a malformed one.
    // Relative paths are taken against `workingDirectory`.
    static std::optional<Request> parse(const QList<QByteArray>& arguments,
                                        const QByteArray& workingDirectory);

    // What the action acts on, as absolute paths without a trailing slash, in order, repeats
    // kept: for "add" the selection; for "open" its folders (by `isFolder`), else its files,
    // which the app opens in their applications. Without a selection, the targeted folder;
    // else nothing.
    static QList<QByteArray> targetPaths(const Request& request,
                                         const std::function<bool(const QByteArray&)>& isFolder);

    // URLs up to this size go on the opener's command line as they are; longer ones in a list
    // file (the kernel refuses a single argument over 128 KiB).
    static constexpr qsizetype maxInlineURLBytes = 32 * 1024;

    // The URL to open for `paths`: the whole URL while it is short, else the list URL of a new
    // list file (created exclusively, readable by the user only) in `privateFolder`, the app's
    // private folder (see `privateFolder()`). Nothing when the list cannot be written; `error`
    // then says why.
    static std::optional<QByteArray> handOverURL(AppURLBuilder::Action action,
                                                 const QList<QByteArray>& paths,
                                                 const QString& privateFolder, QString* error);

    // The app's private folder: "$XDG_RUNTIME_DIR/Tessaplume", else the cache folder's
    // "Tessaplume"; made with mode 0700 when missing. Empty when it is not a folder of this user
    // that only this user can enter.
    static QString privateFolder();

    // Opens `url` with $TESSAPLUME_URL_OPENER, else "xdg-open", started with the URL as its
    // only argument (never through a shell) and not waited for. False when it cannot start.
    static bool open(const QByteArray& url);

    // The whole command: 0 when done (also when there was nothing to send), 2 for a malformed
    // command line, 1 when the selection could not be handed over.
    static int run(const QList<QByteArray>& arguments, const QByteArray& workingDirectory);
};
