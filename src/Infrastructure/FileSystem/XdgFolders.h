#pragma once

#include <QString>

// The freedesktop places that stand in for a Mac's application and library folders in the Go
// menu and the sidebar. Reads the XDG variables (and the user's "user-dirs.dirs"); any thread.
namespace XdgFolders {

// "$XDG_DATA_HOME/applications" (~/.local/share/applications): this user's applications.
QString userApplications();
// "/usr/share/applications": the applications installed for everyone.
QString systemApplications();
// "$XDG_CONFIG_HOME" (~/.config): the applications' settings.
QString config();
// The user's videos folder as the desktop names it ("XDG_VIDEOS_DIR", ~/Videos).
QString videos();

} // namespace XdgFolders
