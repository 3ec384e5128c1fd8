#include "Infrastructure/Platform/QuitDeadline.h"

#include "Infrastructure/Platform/ExitRelay.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Written once quitting begins; -1 before `prepare`.
volatile sig_atomic_t startWrite = -1;

} // namespace

namespace QuitDeadline {

void prepare(int status, std::chrono::milliseconds bound)
{
    int ends[2];
    if (startWrite >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Written when the time is up without the logger, whose locks a held thread may own.
    const QByteArray notice = "Tessaplume: quitting took longer than "
                              + QByteArray::number(qint64(bound.count()))
                              + " ms; leaving without the threads still waiting\n";
    // Detached: the countdown must not be one more thread that quitting waits for.
    std::thread([status, bound, notice, begun = ends[0], relayed = ExitRelay::quitSignals()] {
        // Quitting begins with a signal to this process or to the relay, or a quit request.
        pollfd watched[2] = {{begun, POLLIN, 0}, {relayed, POLLIN, 0}};
        while (::poll(watched, 2, -1) <= 0) {
        }
        std::this_thread::sleep_for(bound);
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, notice.constData(), size_t(notice.size()));
        ExitRelay::leave(status);
    }).detach();
    startWrite = ends[1];
}

void start()
{
    if (startWrite < 0)
        return;
    const int savedErrno = errno;
    // A full pipe means the countdown runs already.
    [[maybe_unused]] const ssize_t written = ::write(startWrite, "q", 1);
    errno = savedErrno;
}

} // namespace QuitDeadline
