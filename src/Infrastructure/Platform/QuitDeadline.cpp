#include "Infrastructure/Platform/QuitDeadline.h"

#include "Infrastructure/Logging/AppLog.h"

#include <thread>

#include <unistd.h>

namespace QuitDeadline {

void arm(int status, std::chrono::milliseconds bound)
{
    // Detached: the countdown must not be one more thread that quitting waits for.
    std::thread([status, bound] {
        std::this_thread::sleep_for(bound);
        AppLog::info(LogCategory::lifecycle,
                     QStringLiteral("Quitting took longer than %1 ms after saving; leaving "
                                    "without the threads still waiting on the file system")
                         .arg(bound.count()));
        ::_exit(status);
    }).detach();
}

} // namespace QuitDeadline
