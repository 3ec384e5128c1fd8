#pragma once

#include <QString>

#include <optional>

// The keys of a desktop entry ("*.desktop") the uninstaller reads: what it is called, what it
// runs and whether Flatpak exported it. Only the "[Desktop Entry]" group counts. A plain value;
// reading is one small file read, any thread.
struct LauncherEntry {
    // The untranslated Name: what programs name their data folders after.
    QString name;
    // The Name in the user's language ("Name[de_DE]", "Name[de]"), else `name`.
    QString displayName;
    QString exec;
    QString tryExec;
    QString windowClass;
    // "X-Flatpak": the id of the Flatpak application the entry starts.
    QString flatpakID;

    // Nothing when the file cannot be read.
    static std::optional<LauncherEntry> read(const QString& path);

    // The program the Exec line starts, as written there (a path or a bare name), skipping an
    // "env" prefix and its assignments; empty for none.
    static QString program(const QString& exec);
};
