#include "Infrastructure/Platform/QuitDeadline.h"

#include "Infrastructure/Platform/ExitRelay.h"

#include <QByteArray>

#include <thread>

#include <unistd.h>

namespace QuitDeadline {

void arm(int status, std::chrono::milliseconds bound)
{
    // Written when the time is up without the logger, whose locks a thread held at that moment
    // may own.
    const QByteArray notice = "Tessaplume: quitting took longer than "
                              + QByteArray::number(qint64(bound.count()))
                              + " ms; leaving without the threads still waiting\n";
    // Detached: the countdown must not be one more thread that quitting waits for.
    std::thread([status, bound, notice] {
        std::this_thread::sleep_for(bound);
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, notice.constData(), size_t(notice.size()));
        ExitRelay::leave(status);
    }).detach();
}

} // namespace QuitDeadline
