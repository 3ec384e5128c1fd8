#pragma once

#include <QString>

// Files that are applications on a Linux desktop: a desktop entry ("*.desktop") or an executable
// AppImage ("*.AppImage", any case). A folder is never one, whatever its name ends with.
// Any thread; they read the disk.
namespace LauncherFile {

// One stat.
bool isLauncher(const QString& path);

// What running a launcher would start, for the question before it runs.
struct Summary {
    // The entry's Name in the user's language; empty when it has none (or for an AppImage).
    QString name;
    // The program its Exec line runs, as written there (a name looked up in PATH, or a path);
    // the file itself for an AppImage; empty when the entry names none or cannot be read.
    QString program;

    bool operator==(const Summary&) const = default;
};
// Reads the desktop entry at `path`; an AppImage is its own program.
Summary summary(const QString& path);

} // namespace LauncherFile
