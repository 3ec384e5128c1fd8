#include "Support/OpenFileLimit.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace TestSupport {

namespace {

constexpr char kLimitVariable[] = "TESSAPLUME_TEST_OPEN_FILE_LIMIT";
// Below CTest's own bound for the whole test, so that a child that hangs is reported with its
// output.
constexpr int kChildWaitMs = 110'000;

} // namespace

bool continueUnderOpenFileLimit(rlim_t limit)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (qEnvironmentVariableIsSet(kLimitVariable)) {
        struct rlimit current {};
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &current), 0);
        current.rlim_cur = limit;
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &current), 0);
        return true;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kLimitVariable), QString::number(limit));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    const bool ended = child.waitForFinished(kChildWaitMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    EXPECT_TRUE(ended) << "the child did not end in " << kChildWaitMs << " ms";
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                && output.contains("[  PASSED  ] 1 test"))
        << "under a limit of " << limit << " open files:\n"
        << output.toStdString();
    return false;
}

} // namespace TestSupport
