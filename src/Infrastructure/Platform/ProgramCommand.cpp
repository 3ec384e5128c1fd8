#include "Infrastructure/Platform/ProgramCommand.h"

#include "Domain/Support/FileNameBytes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The argument vector execve takes; the bytes stay owned here.
class ArgumentVector {
public:
    explicit ArgumentVector(const ProgramCommand::Command& command)
    {
        m_storage.reserve(std::size_t(command.arguments.size()) + 1);
        m_storage.push_back(command.program);
        for (const QByteArray& argument : command.arguments)
            m_storage.push_back(argument);
        for (QByteArray& argument : m_storage)
            m_pointers.push_back(argument.data());
        m_pointers.push_back(nullptr);
    }

    char* const* data() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char*> m_pointers;
};

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Starts the command with /dev/null for its input, output and errors (its errors into
// `errorOutput` when that is a descriptor), the signal mask and SIGPIPE as a fresh process has
// them; the errno value when it did not start.
int spawn(const ProgramCommand::Command& command, bool ownSession, pid_t& child,
          int errorOutput = -1)
{
    if (command.program.isEmpty())
        return ENOENT;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/null",
                                         descriptor == 0 ? O_RDONLY : O_WRONLY, 0);
    if (errorOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorOutput, 2);
    if (!command.workingFolder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, command.workingFolder.constData());
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);
    ArgumentVector argv(command);
    const int error = ::posix_spawnp(&child, command.program.constData(), &actions, &attributes,
                                     argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}

// Waits for the child's end until `deadline`; its wait status, or none when time ran out.
std::optional<int> waitFor(pid_t child, const QDeadlineTimer& deadline)
{
    const int handle = int(::syscall(SYS_pidfd_open, child, 0));
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            if (handle >= 0)
                ::close(handle);
            return ended == child ? std::optional(status) : std::nullopt;
        }
        if (deadline.hasExpired())
            break;
        const int wait = int(
            std::min<qint64>(deadline.remainingTime() < 0 ? 1000 : deadline.remainingTime(), 1000));
        if (handle >= 0) {
            pollfd entry{handle, POLLIN, 0};
            ::poll(&entry, 1, std::max(1, wait));
        } else {
            // Without process descriptors (kernels before 5.3) the wait looks again shortly.
            ::usleep(useconds_t(std::min(wait, 10)) * 1000);
        }
    }
    if (handle >= 0)
        ::close(handle);
    return std::nullopt;
}

// Reaps one started child once it has ended, heard of through its process descriptor on the
// main thread's loop (or a short timer where the kernel has none), and reads what it wrote to
// its error output.
class ChildWatch : public QObject {
public:
    // Owned by the application object until the child has ended.
    ChildWatch(pid_t child, int errorOutput, QObject* context,
               std::function<void(const ProgramCommand::Outcome&)> finished)
        : QObject(QCoreApplication::instance())
        , m_child(child)
        , m_errorOutput(errorOutput)
        , m_context(context)
        , m_finished(std::move(finished))
    {
        m_handle = int(::syscall(SYS_pidfd_open, child, 0));
        if (m_handle >= 0) {
            m_notifier = new QSocketNotifier(m_handle, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &ChildWatch::look);
        } else {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, &ChildWatch::look);
            timer->start(50);
        }
        auto* drain = new QSocketNotifier(m_errorOutput, QSocketNotifier::Read, this);
        connect(drain, &QSocketNotifier::activated, this, [this, drain] {
            if (!readErrors())
                drain->setEnabled(false);
        });
    }
    ~ChildWatch() override
    {
        if (m_handle >= 0)
            ::close(m_handle);
        ::close(m_errorOutput);
    }

private:
    // Reads what is there now; false once the output has ended.
    bool readErrors()
    {
        for (;;) {
            char buffer[4096];
            const ssize_t got = ::read(m_errorOutput, buffer, sizeof buffer);
            if (got > 0) {
                constexpr qsizetype kKept = 64 * 1024;
                m_errors.append(buffer, std::min<qsizetype>(got, kKept - m_errors.size()));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            return got < 0 && errno == EAGAIN;
        }
    }

    void look()
    {
        int status = 0;
        const pid_t ended = ::waitpid(m_child, &status, WNOHANG);
        if (ended == 0 || (ended < 0 && errno == EINTR))
            return;
        if (m_notifier)
            m_notifier->setEnabled(false);
        readErrors();
        ProgramCommand::Outcome outcome;
        if (ended == m_child && WIFEXITED(status))
            outcome.exitCode = WEXITSTATUS(status);
        outcome.standardError = m_errors;
        if (m_context && m_finished)
            m_finished(outcome);
        deleteLater();
    }

    pid_t m_child;
    int m_errorOutput;
    int m_handle = -1;
    QSocketNotifier* m_notifier = nullptr;
    QPointer<QObject> m_context;
    std::function<void(const ProgramCommand::Outcome&)> m_finished;
    QByteArray m_errors;
};

} // namespace

namespace ProgramCommand {

Command fromText(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    Command command{FileNameBytes::fromText(program), {}, FileNameBytes::fromText(workingFolder)};
    for (const QString& argument : arguments)
        command.arguments.append(FileNameBytes::fromText(argument));
    return command;
}

Outcome run(const Command& command, QDeadlineTimer deadline)
{
    pid_t child = 0;
    if (const int error = spawn(command, false, child); error != 0)
        return {std::nullopt, errorText(error), {}};
    const std::optional<int> status = waitFor(child, deadline);
    if (!status) {
        ::kill(child, SIGKILL);
        int ignored = 0;
        while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
        }
        return {std::nullopt, QString(), {}};
    }
    if (!WIFEXITED(*status))
        return {std::nullopt, QString(), {}};
    return {WEXITSTATUS(*status), QString(), {}};
}

void start(const Command& command, QObject* context, std::function<void(const Outcome&)> finished)
{
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC | O_NONBLOCK) != 0) {
        finished({std::nullopt, errorText(errno), {}});
        return;
    }
    pid_t child = 0;
    const int error = spawn(command, false, child, errors[1]);
    ::close(errors[1]);
    if (error != 0) {
        ::close(errors[0]);
        finished({std::nullopt, errorText(error), {}});
        return;
    }
    new ChildWatch(child, errors[0], context, std::move(finished));
}

std::optional<QString> startDetached(const Command& command)
{
    pid_t child = 0;
    if (const int error = spawn(command, true, child); error != 0)
        return errorText(error);
    // The app is its parent until it ends: a thread of its own reaps it then, so that it
    // leaves no zombie, and holds nothing else.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return std::nullopt;
}

} // namespace ProgramCommand
