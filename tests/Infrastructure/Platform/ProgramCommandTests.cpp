#include "Infrastructure/Platform/ProgramCommand.h"
#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;

// A program gets its arguments and working folder as bytes, and says how it ended.
TEST(ProgramCommand, RunsWithItsBytesAndSaysHowItEnded)
{
    auto scratch = TestSupport::makeScratchDir();
    const QByteArray folder = ByteNames::bytes(scratch->path()) + "/caf\xE9 \x80";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray record = ByteNames::bytes(scratch->path()) + "/record";

    // The shell writes its working folder and its argument, each ended by a NUL.
    const ProgramCommand::Outcome ran =
        ProgramCommand::run({"sh",
                             {"-c", "printf '%s\\0%s\\0' \"$PWD\" \"$1\" > \"$0\"; exit 3", record,
                              "\xFF arg \xEE\xBE\x80"},
                             folder},
                            QDeadlineTimer(20s));
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ByteNames::readRaw(record), folder + '\0' + "\xFF arg \xEE\xBE\x80" + '\0');

    struct Case {
        const char* label;
        ProgramCommand::Command command;
        bool started;
    };
    const Case failures[] = {
        {"no such program", {"tessaplume-no-such-program", {}, {}}, false},
        {"no such folder", {"sh", {"-c", "true"}, folder + "/gone"}, false},
        {"killed at its deadline", {"sleep", {"30"}, {}}, true},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.label);
        QElapsedTimer clock;
        clock.start();
        const ProgramCommand::Outcome outcome =
            ProgramCommand::run(c.command, QDeadlineTimer(300ms));
        EXPECT_FALSE(outcome.exitCode);
        EXPECT_EQ(outcome.failure.isEmpty(), c.started);
        EXPECT_LT(clock.elapsed(), 20000);
    }
    EXPECT_TRUE(ProgramCommand::startDetached({"tessaplume-no-such-program", {}, {}}));
    EXPECT_FALSE(ProgramCommand::startDetached({"sh", {"-c", "true"}, folder}));
}

// Started without waiting, its end and what it said on its error output reach the main thread.
TEST(ProgramCommand, AStartedProgramsEndReachesTheMainThread)
{
    std::optional<ProgramCommand::Outcome> ended;
    QObject context;
    ProgramCommand::start({"sh", {"-c", "echo 'no mail program' >&2; exit 4"}, {}}, &context,
                          [&](const ProgramCommand::Outcome& outcome) { ended = outcome; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 20000));
    EXPECT_EQ(ended->exitCode, 4);
    EXPECT_EQ(ended->standardError, "no mail program\n");

    ended.reset();
    ProgramCommand::start({"tessaplume-no-such-program", {}, {}}, &context,
                          [&](const ProgramCommand::Outcome& outcome) { ended = outcome; });
    ASSERT_TRUE(ended.has_value());
    EXPECT_FALSE(ended->failure.isEmpty());
}
