#pragma once

#include "Domain/Models/LauncherAppearance.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <optional>

class FolderChild;

// The keys of a desktop entry ("*.desktop") the app reads: what it is called, how it shows in
// the file views, what it runs and whether Flatpak exported it. Read as the desktop reads one
// (GLib's key file: escapes, blanks around "=", localised keys by the desktop entry rules); only
// an entry whose first group is "[Desktop Entry]" counts, and only that group. A plain value;
// reading is one small file read, any thread.
struct LauncherEntry {
    // The untranslated Name: what programs name their data folders after.
    QString name;
    // The Name in the user's language ("Name[de_DE]", "Name[de]"), else `name`.
    QString displayName;
    // The Icon (localised as the Name is), as written: an absolute path or an icon theme name.
    QString icon;
    QString exec;
    QString tryExec;
    QString windowClass;
    // "X-Flatpak": the id of the Flatpak application the entry starts.
    QString flatpakID;

    // A launcher is a few kilobytes; a larger file is not read as one.
    static constexpr qint64 sizeLimit = 1024 * 1024;

    // Nothing when the file is not a regular file (a FIFO is never waited on), cannot be read, is
    // larger than `sizeLimit` or is not a desktop entry. The path is the text form of its bytes.
    static std::optional<LauncherEntry> read(const QString& path);
    // The same for an entry of a listed folder, read by its bytes; a final symbolic link is
    // followed only when `followLink`.
    static std::optional<LauncherEntry> read(const FolderChild& child, bool followLink);

    // The entry `contents` hold; nothing when they are not one. Localised keys are looked up for
    // each of `locales` in turn, most wanted first, by the desktop entry rules: "sr_RS@latin"
    // tries that, "sr_RS", "sr@latin", then "sr" (an encoding, ".UTF-8", does not count); the
    // untranslated key comes last.
    static std::optional<LauncherEntry> parse(const QByteArray& contents,
                                              const QByteArrayList& locales);
    static std::optional<LauncherEntry> parse(const QByteArray& contents)
    {
        return parse(contents, userLocales());
    }
    // The user's languages as the desktop takes them: the list of LANGUAGE, else LC_ALL,
    // LC_MESSAGES or LANG, without "C" and "POSIX". Reads the environment.
    static QByteArrayList userLocales();

    // How the entry shows in a listing: nothing without a Name, so it keeps its file name. The
    // icon is an absolute path as written, or a theme name without the ".png", ".svg" or ".xpm"
    // that entries often add by mistake (the desktop drops it too); empty for no usable Icon
    // (a relative path names nothing).
    std::optional<LauncherAppearance> appearance() const;

    // The program the Exec line starts, as written there (a path or a bare name), skipping an
    // "env" prefix and its assignments; empty for none.
    static QString program(const QString& exec);
};
