#pragma once

#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

// Shows items selected in the desktop's file manager, the way a "Reveal" command does elsewhere:
// the freedesktop FileManager1 interface on the session bus (which starts a file manager that
// offers it), else the first item's folder opened with the desktop's folder handler. When neither
// answers, the failure is reported with both reasons (LaunchFailureReport). Main thread; returns
// at once, the bus answers later.
namespace FileViewerReveal {

// Opens a folder with the desktop's default application for folders; the reason when none did.
using FolderOpener = std::function<std::optional<QString>(const QUrl& folder)>;

// Nothing for an empty list.
void reveal(const QList<QUrl>& urls);

// Replaces how the fallback opens a folder (tests); empty brings back the desktop's handler.
void setFolderOpener(FolderOpener opener);

} // namespace FileViewerReveal
