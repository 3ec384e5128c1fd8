#pragma once

#include <QString>

// Files that are applications on a Linux desktop: a desktop entry ("*.desktop") or an executable
// AppImage ("*.AppImage", any case). A folder is never one, whatever its name ends with.
// One stat; any thread.
namespace LauncherFile {

bool isLauncher(const QString& path);

} // namespace LauncherFile
