#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Logging/CrashReporter.h"
#include "Infrastructure/Logging/DiagnosticLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray readSignalLog()
{
    QFile file(CrashReporter::signalLogPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `body` in a forked child and returns its wait status.
template <typename Body> int statusOfChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// Deeper than any stack: the limit only hides the recursion from the compiler.
volatile long long overflowLimit = 1LL << 40;

int overflow(long long depth)
{
    volatile char padding[512];
    padding[0] = static_cast<char>(depth);
    if (depth > overflowLimit)
        return padding[0];
    return overflow(depth + 1) + padding[0];
}

class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLog::installCrashHandlers();
        AppLog::installCrashHandlers();
        ASSERT_FALSE(CrashReporter::signalLogPath().isEmpty());
        // The path was fixed at the first install, in the home a test finds empty.
        QDir().mkpath(QFileInfo(CrashReporter::signalLogPath()).path());
        DiagnosticLog::shared().drain();
        m_before = readSignalLog();
    }
    // What the children appended to the launch day's file.
    QByteArray appended() const { return readSignalLog().mid(m_before.size()); }

    QByteArray m_before;
};

} // namespace

TEST_F(CrashReporterTest, FatalSignalsLeaveOneLineAndStillEndTheProcess)
{
    struct Case {
        int signal;
        QByteArray line;
    };
    const Case cases[] = {{SIGSEGV, "FATAL SIGNAL 11\n"}, {SIGBUS, "FATAL SIGNAL 7\n"},
                          {SIGFPE, "FATAL SIGNAL 8\n"},   {SIGILL, "FATAL SIGNAL 4\n"},
                          {SIGTRAP, "FATAL SIGNAL 5\n"},  {SIGABRT, "FATAL SIGNAL 6\n"}};
    for (const Case& c : cases) {
        const QByteArray before = readSignalLog();
        const int status = statusOfChild([&] { ::raise(c.signal); });
        ASSERT_TRUE(WIFSIGNALED(status)) << c.signal;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_EQ(readSignalLog().mid(before.size()), c.line);
    }
}

TEST_F(CrashReporterTest, StackOverflowIsRecordedOnTheAlternateStack)
{
    const int status = statusOfChild([] { overflow(0); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(appended(), "FATAL SIGNAL 11\n");
}

TEST_F(CrashReporterTest, SignalsOutsideTheListAreNotHandled)
{
    const int status = statusOfChild([] { ::raise(SIGTERM); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(appended(), "");
}

TEST_F(CrashReporterTest, UncaughtExceptionIsWrittenBeforeTheProcessAborts)
{
    const int status = statusOfChild([] {
        ::close(STDERR_FILENO);
        // A thread of its own, so no test harness catches the exception first.
        std::thread([] { throw std::runtime_error("disk on fire"); }).join();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const QString written = QString::fromUtf8(appended());
    EXPECT_TRUE(written.contains(
        "  [ERROR]  [Crash]  Uncaught exception: std::runtime_error — disk on fire\n"))
        << written.toStdString();
    EXPECT_TRUE(written.endsWith("\nFATAL SIGNAL 6\n")) << written.toStdString();
}

TEST(CrashReportTextTest, ReportWithoutReason)
{
    EXPECT_EQ(CrashReporter::exceptionReport("Oops", "", {"0 a", "1 b"}),
              "Uncaught exception: Oops — (no reason)\n0 a\n1 b");
    EXPECT_EQ(CrashReporter::exceptionReport("Oops", "why", {}),
              "Uncaught exception: Oops — why\n");
}
