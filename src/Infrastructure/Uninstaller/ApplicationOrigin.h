#pragma once

#include "Infrastructure/Uninstaller/ApplicationDataFolders.h"

#include <QString>

// Where an application file comes from, which decides what the uninstaller may do with it. A
// launcher in this user's applications folder that starts a program in the user's home, and an
// AppImage the user owns, can be removed with their leftovers; a launcher of the user's that
// stands in for an installed program's (menu editors copy the system's launcher under the same
// file name) can only go itself, the program staying installed; a launcher installed for
// everyone belongs to the system's package manager and one exported by Flatpak to Flatpak, so
// the uninstaller only says how to remove them; any other desktop entry (a shortcut on the
// Desktop, a template in a source tree, a download) is a plain file. Symbolic links are judged
// by what they point at. A plain value; any thread.
struct ApplicationOrigin {
    enum class Kind {
        // No application: Delete moves it to the Trash like any file.
        none,
        // A desktop entry in "$XDG_DATA_HOME/applications" or below, owned by the user, whose
        // program lies in the home folder, is an AppImage the user owns, or is installed nowhere.
        userLauncher,
        // A desktop entry there, owned by the user, that overrides an installed program's: a
        // launcher of the same file name lies in an applications folder of "$XDG_DATA_DIRS" or
        // among the Flatpak exports, it starts a Flatpak application, or its program is
        // installed outside the home.
        launcherOverride,
        // An AppImage file owned by the user.
        appImage,
        // A desktop entry in an "applications" folder of "$XDG_DATA_DIRS".
        systemLauncher,
        // A desktop entry Flatpak exported ("X-Flatpak", or a "flatpak/exports" folder).
        flatpakLauncher,
    };

    Kind kind = Kind::none;
    // The Flatpak application id, only for `flatpakLauncher` and only when it is a well-formed
    // id (so it can be shown as part of a command).
    QString flatpakID;
    // The launcher's Name in the user's language, when it is a desktop entry that has one.
    QString name;

    bool operator==(const ApplicationOrigin&) const = default;

    // Whether the uninstaller may move it to the Trash.
    bool isRemovable() const
    {
        return kind == Kind::userLauncher || kind == Kind::appImage
               || kind == Kind::launcherOverride;
    }
    // Whether what it leaves in the user's folders is the user's to remove with it.
    bool ownsItsData() const { return kind == Kind::userLauncher || kind == Kind::appImage; }

    // The origin of `path`: a few stats, one read of a desktop entry that lies in an
    // applications folder, and for the user's own launchers a look for its program on the
    // PATH and for launchers of the same name.
    static ApplicationOrigin of(const QString& path, const ApplicationDataFolders& folders);

    // Whether the file is an application at all (any kind but `none`), from its place and owner
    // alone, without reading it: what the context menu asks before it offers Delete Application.
    static bool isApplication(const QString& path, const ApplicationDataFolders& folders);
};
