#include "Infrastructure/Platform/TerminationSignals.h"

#include "Infrastructure/Platform/ExitRelay.h"
#include "Infrastructure/Platform/QuitDeadline.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Written by the handler, read on the main thread; -1 while no object listens.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;

void onSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) {
        // A full pipe already holds a notice that is still to be read.
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
        // Counted from the signal, not from when the main thread reads it: a main thread held
        // by a mount that stopped answering never would.
        QuitDeadline::start();
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];
    m_notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    // The signals that reached the process standing in for the app.
    if (ExitRelay::quitRequests() >= 0) {
        auto* relayed = new QSocketNotifier(ExitRelay::quitRequests(), QSocketNotifier::Read, this);
        connect(relayed, &QSocketNotifier::activated, this, [this] {
            unsigned char number = 0;
            while (::read(ExitRelay::quitRequests(), &number, 1) == 1)
                emit received(number);
        });
    }
    for (const int signal : handledSignals) {
        struct sigaction action {};
        action.sa_handler = &onSignal;
        // The second signal of a kind takes the default way out.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (readEnd < 0)
        return;
    for (const int signal : handledSignals)
        ::signal(signal, SIG_DFL);
    const int write = writeEnd;
    writeEnd = -1;
    ::close(write);
    ::close(readEnd);
    readEnd = -1;
}

void TerminationSignals::readPending()
{
    unsigned char number = 0;
    while (::read(readEnd, &number, 1) == 1)
        emit received(number);
}
