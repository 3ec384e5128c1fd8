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
// The user folders of xdg-user-dirs, which the desktop names in the user's language.
enum class UserFolder { desktop, documents, downloads, music, pictures, videos };

// A user folder as the desktop names it: its line in "user-dirs.dirs" ("XDG_DOCUMENTS_DIR=
// "$HOME/Dokumente""), else the environment variable of that name, else the English default
// below the real home (~/Documents). "$HOME" stands for the real home; a value that is the home
// itself (the folder switched off) or not absolute gives the default.
QString userFolder(UserFolder folder);
// How the sidebar and the Go menu name a user folder, as Linux file managers do: `title` (the
// app's own word) while the folder has its English default name, else the folder's own name
// ("Dokumente"), which the desktop gave it in the user's language, shown as the list shows names.
QString userFolderTitle(UserFolder folder, const QString& title);
// The user's videos folder ("XDG_VIDEOS_DIR", ~/Videos).
QString videos();

} // namespace XdgFolders
