#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

// A program started with its arguments and working folder as bytes. QProcess hands each
// argument and its working folder over as UTF-8 text, which turns a name that is not text into
// another name; here a name reaches the program as the file system's bytes. Nothing goes
// through a shell. Any thread; blocking where said.
namespace ProgramCommand {

struct Command {
    // A path, or a name looked up on PATH.
    QByteArray program;
    QList<QByteArray> arguments;
    // Empty: the app's own.
    QByteArray workingFolder;
};

// The command of paths and texts in the app's text form (FileNameBytes), each turned back into
// its bytes.
Command fromText(const QString& program, const QStringList& arguments,
                 const QString& workingFolder = {});

struct Outcome {
    // The program's exit status; none when it could not start, was stopped by a signal or ran
    // out of time.
    std::optional<int> exitCode;
    // Why it did not start, when it did not.
    QString failure;
    // What it wrote to its error output (`start` only), at most 64 KiB.
    QByteArray standardError;
};

// Runs the command with its input, output and errors on /dev/null and waits for its end until
// `deadline`; then it is killed. Blocking.
Outcome run(const Command& command, QDeadlineTimer deadline);

// Starts the command with its input and output on /dev/null and its error output collected,
// and calls `finished` on the main thread once it has ended (at once when it could not start),
// unless `context` has gone by then. Main thread; never waits for the program.
void start(const Command& command, QObject* context, std::function<void(const Outcome&)> finished);

// Starts the command on its own, in a session of its own, so that the app's end does not end it
// and it leaves no process behind to wait for; the reason when it did not start (a program or
// working folder that is missing). Blocks until the program has been started.
std::optional<QString> startDetached(const Command& command);

} // namespace ProgramCommand
