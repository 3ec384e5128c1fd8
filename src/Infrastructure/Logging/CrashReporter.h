#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <csignal>

// Leaves traces of a dying process in the diagnostic file:
// - six fatal signals each append the bare line "FATAL SIGNAL <number>" to the launch day's
//   diagnostic file with async-signal-safe calls only (open, write, close on a path prepared at
//   install time, an alternate signal stack so a stack overflow can still be recorded), then end
//   the process by the same signal as without the handler;
// - an uncaught C++ exception writes "Uncaught exception: <type> — <reason>" and its call stack
//   to today's diagnostic file synchronously, before the process aborts.
class CrashReporter {
public:
    // In the order they are installed.
    static constexpr std::array<int, 6> trappedSignals{SIGABRT, SIGILL, SIGSEGV,
                                                       SIGFPE,  SIGBUS, SIGTRAP};

    // Installs everything on the first call in the process; later calls return at once. Any
    // thread; call it first thing at launch, on the main thread, whose alternate stack is set.
    static void install();

    // The file the fatal-signal lines go to, fixed at install; empty before install or when
    // there is no log folder.
    static QString signalLogPath();

    // "Uncaught exception: <name> — <reason or (no reason)>", a line feed, then the stack lines.
    static QString exceptionReport(const QString& name, const QString& reason,
                                   const QStringList& stack);

    // Appends "FATAL SIGNAL <signal>\n" to the signal log; async-signal-safe.
    static void appendSignalLine(int signal);
};
