#include "Infrastructure/Platform/QuitDeadline.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

void startDeadline(int)
{
    QuitDeadline::start();
}

// The status of `child` once it has ended, waiting at most `bound`; -1 when it runs on.
int endedWithin(pid_t child, std::chrono::milliseconds bound)
{
    QElapsedTimer waited;
    waited.start();
    int status = 0;
    while (waited.elapsed() < bound.count()) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

} // namespace

// A termination signal starts the countdown even while the main thread is held and never gets
// to quit (as one held by a mount that stopped answering): the process ends with the status the
// deadline was given, once the bound has passed.
TEST(QuitDeadline, ASignalEndsAProcessWhoseMainThreadIsHeld)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QuitDeadline::prepare(7, std::chrono::milliseconds(200));
        ::signal(SIGTERM, &startDeadline);
        [[maybe_unused]] const ssize_t written = ::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGTERM);
    const int status = endedWithin(child, std::chrono::seconds(30));
    if (status < 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ASSERT_GE(status, 0) << "the process ran on";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}
