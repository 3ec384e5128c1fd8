#pragma once

#include "Domain/Models/TerminalAppOption.h"

#include <QStringList>
#include <QUrl>

#include <functional>

// Opens a folder in the terminal the user chose ("terminalApp"), or in the system's terminal when
// that one is not installed. The terminal starts detached with the folder as its working
// directory; nothing goes through a shell. Main thread.
class TerminalLauncher {
public:
    // Starts `program` with `arguments` in `workingDirectory`; true when it started.
    using Launch = std::function<bool(const QString& program, const QStringList& arguments,
                                      const QString& workingDirectory)>;
    // The full path of an installed program, or empty.
    using Find = std::function<QString(const QString& program)>;

    TerminalLauncher();
    TerminalLauncher(Launch launch, Find find);

    bool isInstalled(TerminalAppOption option) const;

    // Nothing happens when no terminal can be found; a failed start is not reported.
    void open(const QUrl& folder, TerminalAppOption option) const;

    // The option stored under "terminalApp"; anything unknown counts as the system terminal.
    static TerminalAppOption chosenOption();

private:
    QString executable(TerminalAppOption option) const;

    Launch m_launch;
    Find m_find;
};
