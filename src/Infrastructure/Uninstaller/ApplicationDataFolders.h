#pragma once

#include <QString>
#include <QStringList>

// Where a desktop application keeps its per-user data, the folders the uninstaller searches for
// leftovers. On Linux these are the XDG base folders and the Flatpak per-application data:
// settings under the config folder, data under the data folder, caches, state and logs under
// the state folder, the sandbox data "~/.var/app/<app id>", and autostart entries. A plain value.
struct ApplicationDataFolders {
    // The home folder: a program below it is the user's own.
    QString home;
    // "$XDG_CONFIG_HOME" (~/.config): settings, the counterpart of Preferences.
    QString config;
    // "$XDG_DATA_HOME" (~/.local/share): the counterpart of Application Support.
    QString data;
    // "$XDG_CACHE_HOME" (~/.cache).
    QString cache;
    // "$XDG_STATE_HOME" (~/.local/state): logs and saved state.
    QString state;
    // "~/.var/app": one sandbox folder per Flatpak application id, the counterpart of Containers.
    QString sandboxes;
    // "$XDG_CONFIG_HOME/autostart": login items, the counterpart of LaunchAgents.
    QString autostart;
    // "$XDG_DATA_DIRS" (/usr/local/share, /usr/share): where packages install for everyone.
    QStringList systemData;

    // "$XDG_DATA_HOME/applications": this user's own launchers.
    QString applications() const;

    // The default layout below `home` and the default system folders, ignoring the environment
    // (tests).
    static ApplicationDataFolders forHome(const QString& home);
    // This user's folders: the XDG variables when set to absolute paths, else the defaults below
    // the home folder the rest of the app uses (AppFolders::realHome: $HOME first).
    static ApplicationDataFolders current();

    bool operator==(const ApplicationDataFolders&) const = default;
};
