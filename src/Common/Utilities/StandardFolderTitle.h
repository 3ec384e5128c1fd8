#pragma once

#include "Domain/Models/SidebarFavoriteKind.h"

#include <QString>

// How the app names a standard folder wherever it offers one (sidebar, Go menu, settings, tray):
// the app's own word ("sidebar.documents") while the folder has its English default name, else
// the name the desktop gave it in the user's language ("Dokumente", from "user-dirs.dirs"). Reads
// the user's folders on each call; any thread.
QString standardFolderTitle(SidebarFavoriteKind kind);
