#pragma once

#include "Domain/Models/TerminalAppOption.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Starts the terminal the user chose ("terminalApp") in a folder, or running a program that needs
// a terminal (a desktop entry with Terminal=true). A chosen terminal that is not installed gives
// way to the system's one, then the desktop's own; each terminal gets its folder and its program
// in its own command-line form. Nothing goes through a shell. A terminal that cannot be found or
// started is reported with its reason (LaunchFailureReport). Main thread.
class TerminalLauncher {
public:
    // Starts `program` with `arguments` in `workingDirectory`, detached; the reason when it did
    // not start.
    using Launch = std::function<std::optional<QString>(
        const QString& program, const QStringList& arguments, const QString& workingDirectory)>;
    // The full path of an installed program, or empty.
    using Find = std::function<QString(const QString& program)>;

    TerminalLauncher();
    TerminalLauncher(Launch launch, Find find, QString desktops = {});

    // Whether the option's program (or, for the desktop's terminal, one of them) is installed.
    bool isInstalled(TerminalAppOption option) const;
    // The program the option starts: "x-terminal-emulator", "konsole", ...; empty when none is
    // installed.
    QString executable(TerminalAppOption option) const;

    // Opens a terminal in `folder`. False (and reported) when no terminal could be started.
    bool open(const QUrl& folder, TerminalAppOption option) const;
    // Runs `command` (program and arguments) in a terminal, starting in `workingDirectory`.
    bool run(const QStringList& command, const QString& workingDirectory,
             TerminalAppOption option) const;

    // The option stored under "terminalApp"; anything unknown counts as the system terminal.
    static TerminalAppOption chosenOption();

    // The arguments that make the terminal `program` (a path or a name) start in `folder` and,
    // when `command` is not empty, run it there.
    static QStringList arguments(const QString& program, const QString& folder,
                                 const QStringList& command);

private:
    QStringList candidates(TerminalAppOption option) const;
    QString firstInstalled(const QStringList& names) const;
    bool start(const QString& folder, const QStringList& command, TerminalAppOption option) const;

    Launch m_launch;
    Find m_find;
    // XDG_CURRENT_DESKTOP: which desktop's terminal `desktop` means.
    QString m_desktops;
};
