#include "Infrastructure/Platform/ExitRelay.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int relayedSignals[] = {SIGTERM, SIGHUP, SIGINT};

// How long the relay still waits, once the app has said it leaves, for the kernel to end its
// process, so that its status is the one waitpid gives; a process held by a thread in the
// kernel is not waited for longer.
constexpr int kReapGraceMs = 300;

pid_t relay = 0;
int statusWrite = -1;
std::atomic<bool> announced{false};
int requestRead = -1;
int deadlineRead = -1;
// The relay's ends of the request pipes, for its signal handler.
volatile sig_atomic_t requestWrite = -1;
volatile sig_atomic_t deadlineWrite = -1;

void forwardSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds requests that the app has still to read.
    [[maybe_unused]] const ssize_t written = ::write(requestWrite, &number, 1);
    [[maybe_unused]] const ssize_t counted = ::write(deadlineWrite, &number, 1);
    errno = savedErrno;
}

// Ends the relay as the app ended: with its exit status, or killed by the same signal (without
// a second core dump).
[[noreturn]] void mirror(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        ::_exit(WEXITSTATUS(waitStatus));
    const int signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : SIGKILL;
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// The wait status of `app` when its main thread has ended while the kernel keeps the process
// for another thread (a zombie leader, which waitpid does not report yet); -1 while it runs.
int zombieStatus(pid_t app)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(app));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    char text[2048];
    const ssize_t length = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (length <= 0)
        return -1;
    text[length] = '\0';
    // The command name in parentheses may hold spaces; the fields follow the last ')'.
    const char* field = std::strrchr(text, ')');
    if (!field || field[1] != ' ' || field[2] != 'Z')
        return -1;
    // Field 3 is the state; the exit code, in waitpid's form, is field 52.
    for (int number = 3; number < 52 && field; ++number)
        field = std::strchr(field + 1, ' ');
    return field ? std::atoi(field + 1) : -1;
}

long nowMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

[[noreturn]] void relayUntilTheAppEnds(pid_t app, int statusRead)
{
    ::signal(SIGPIPE, SIG_IGN);
    for (const int signal : relayedSignals) {
        struct sigaction action {};
        action.sa_handler = &forwardSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    // Readable once the kernel has ended the app's process (glibc's wrapper lacks C linkage).
    const int ended = int(::syscall(SYS_pidfd_open, app, 0));
    int announced = -1;
    long giveUpAt = 0;
    pollfd watched[2] = {{statusRead, POLLIN, 0}, {ended, POLLIN, 0}};
    for (;;) {
        int timeout = ended < 0 ? 100 : 1000;
        if (announced >= 0)
            timeout = int(std::max(0L, giveUpAt - nowMs()));
        const int ready = ::poll(watched, 2, timeout);
        if (ready < 0 && errno != EINTR)
            ::_exit(EXIT_FAILURE);
        int waitStatus = 0;
        if (::waitpid(app, &waitStatus, WNOHANG) == app)
            mirror(waitStatus);
        if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP))) {
            unsigned char status = 0;
            const ssize_t read = ::read(statusRead, &status, 1);
            if (read == 1 && announced < 0) {
                announced = status;
                giveUpAt = nowMs() + kReapGraceMs;
            } else if (read == 0) {
                // Every descriptor of the app is closed: its process is ending.
                watched[0].fd = -1;
            }
        }
        if (announced >= 0 && nowMs() >= giveUpAt)
            ::_exit(announced);
        // Crashed or left without a word while a thread of it is held in the kernel.
        if (announced < 0 && ready == 0) {
            const int status = zombieStatus(app);
            if (status >= 0)
                mirror(status);
        }
    }
}

void leaveAtExit(int status, void*)
{
    ExitRelay::leave(status);
}

} // namespace

namespace ExitRelay {

void split()
{
    int statusPipe[2];
    int requestPipe[2];
    int deadlinePipe[2];
    if (::pipe2(statusPipe, O_CLOEXEC) != 0)
        return;
    if (::pipe2(requestPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(statusPipe[0]);
        ::close(statusPipe[1]);
        return;
    }
    if (::pipe2(deadlinePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        for (const int end : {statusPipe[0], statusPipe[1], requestPipe[0], requestPipe[1]})
            ::close(end);
        return;
    }
    const pid_t started = ::getpid();
    const pid_t app = ::fork();
    if (app < 0) {
        for (const int end : {statusPipe[0], statusPipe[1], requestPipe[0], requestPipe[1],
                              deadlinePipe[0], deadlinePipe[1]})
            ::close(end);
        return;
    }
    if (app > 0) {
        ::close(statusPipe[1]);
        ::close(requestPipe[0]);
        ::close(deadlinePipe[0]);
        requestWrite = requestPipe[1];
        deadlineWrite = deadlinePipe[1];
        relayUntilTheAppEnds(app, statusPipe[0]);
    }
    ::close(statusPipe[0]);
    ::close(requestPipe[1]);
    ::close(deadlinePipe[1]);
    // The app never outlives the process that stands in for it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != started)
        ::_exit(EXIT_FAILURE);
    relay = started;
    statusWrite = statusPipe[1];
    requestRead = requestPipe[0];
    deadlineRead = deadlinePipe[0];
    ::on_exit(&leaveAtExit, nullptr);
}

pid_t relayProcess()
{
    return relay;
}

int quitRequests()
{
    return requestRead;
}

int quitSignals()
{
    return deadlineRead;
}

void announce(int status)
{
    if (statusWrite < 0 || announced.exchange(true))
        return;
    // The relay ends on this word; the rest of quitting must outlive it.
    ::prctl(PR_SET_PDEATHSIG, 0);
    const unsigned char byte = static_cast<unsigned char>(status);
    [[maybe_unused]] const ssize_t written = ::write(statusWrite, &byte, 1);
}

void leave(int status)
{
    if (statusWrite < 0)
        ::_exit(status);
    // What the kernel may still keep of the process holds nothing then.
    if (statusWrite > 0)
        ::close_range(0, unsigned(statusWrite) - 1, 0);
    ::close_range(unsigned(statusWrite) + 1, ~0U, 0);
    announce(status);
    ::close(statusWrite);
    ::_exit(status);
}

} // namespace ExitRelay
