#pragma once

#include <QString>

// Where the app keeps its own files, and the user's real home folder. Any thread; the folders are
// created on first use.
namespace AppFolders {

// The app's data folder "Tessaplume" (Application Support on macOS, XDG data home on Linux):
// the object store, "workspaces.json", "bookmarks.json", "hostkeys.json", themes.
QString applicationSupport();

// The app's log folder: ~/Library/Logs/Tessaplume on macOS, XDG state home/Tessaplume/Logs here.
QString logs();

// The user's home folder: $HOME, else the password database's entry. The folder the app asks
// access to and shows as "home". Tests replace it with `setRealHomeOverride`.
QString realHome();
void setRealHomeOverride(const QString& path);

// A private (0700) folder of this user for staging and drag-out files, never the shared /tmp.
QString privateTemporary();

} // namespace AppFolders
