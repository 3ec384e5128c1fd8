#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>

// The desktop a test process has in place of the machine's. Its XDG system folders hold only
// stand-ins: a file manager (the default application for folders, and the one activatable service
// of the process's private session bus, org.freedesktop.FileManager1), a mail program (for
// "mailto:") and a browser (for web addresses) as desktop entries with a mimeapps.list of their
// own; and ahead of the machine's programs on PATH, xdg-open, xdg-email and every terminal the
// app looks for. Each stand-in records what it was asked and ends, and tests read the records.
// What tests need of the system stays in view: the MIME database, icon themes and GSettings
// schemas of the machine's data folders. The desktop session's variables are cleared, and GIO
// keeps to local files, its memory settings and the mount table.
namespace DesktopStandIns {

// What the folder handler is called on the bus and as a desktop entry, the mail program and the
// browser as desktop entries.
inline const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
inline const QString fileManagerEntry = QStringLiteral("test-file-manager.desktop");
inline const QString mailEntry = QStringLiteral("test-mail.desktop");
inline const QString browserEntry = QStringLiteral("test-browser.desktop");

// One request a stand-in was given.
struct Request {
    // How it was reached: the name it was started by on PATH ("xdg-open", "x-terminal-emulator"),
    // its desktop entry (`mailEntry`), or the bus (`fileManagerService`).
    QString program;
    QString workingDirectory;
    // On the bus the method ("ShowItems"), then the URIs it was given.
    QStringList arguments;

    bool operator==(const Request&) const = default;
};

// How a failed expectation shows a request.
void PrintTo(const Request& request, std::ostream* out);

// Lays the stand-ins out under `root` (a fresh folder), points this process's environment at them
// and starts its session bus. Once, before Qt or GLib read the environment; a machine without
// dbus-daemon ends the process with the reason.
void install(const QString& root);

// Every request made so far in this process and its children, oldest first. Any thread.
QList<Request> requests();

// The machine's own `program`, found on PATH past the stand-ins; empty when it has none. For the
// tests of how a real launcher treats the app's own files, never to show or start anything.
QString machineProgram(const QString& program);

} // namespace DesktopStandIns
