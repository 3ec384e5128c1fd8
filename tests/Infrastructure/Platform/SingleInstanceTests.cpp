#include "Infrastructure/Platform/SingleInstance.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    // In a folder whose path is longer than a socket address may be, as a runtime folder or a
    // home can be.
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        const QString folder = m_scratch->path() + '/' + QString(120, u'f');
        ASSERT_TRUE(QDir().mkpath(folder));
        m_socket = folder + "/instance.sock";
    }
    // A second start on another thread, since this thread has to serve it.
    QFuture<SingleInstance::Claim> secondStart(const QStringList& arguments)
    {
        const QString path = m_socket;
        return QtConcurrent::run([path, arguments] {
            SingleInstance second(path);
            return second.claim(arguments, std::chrono::milliseconds(5000));
        });
    }
    static SingleInstance::Claim finished(QFuture<SingleInstance::Claim>& future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        return future.result();
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_socket;
};

} // namespace

TEST_F(SingleInstanceTest, LaterStartsHandTheirArgumentsToTheFirst)
{
    SingleInstance first(m_socket);
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::primary);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(m_socket).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u) << "the socket is for its user only";

    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    const QStringList arguments{"tessaplume://open?paths=/tmp", "/home/ü ser/Folder"};
    QFuture<SingleInstance::Claim> second = secondStart(arguments);
    EXPECT_EQ(finished(second), SingleInstance::Claim::handedOver);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toStringList(), arguments);

    QFuture<SingleInstance::Claim> third = secondStart({});
    EXPECT_EQ(finished(third), SingleInstance::Claim::handedOver);
    EXPECT_EQ(received.count(), 2);
}

TEST_F(SingleInstanceTest, ASocketLeftByADeadInstanceIsReplaced)
{
    {
        SingleInstance dead(m_socket);
        ASSERT_EQ(dead.claim({}), SingleInstance::Claim::primary);
    }
    TestSupport::writeFile(m_socket, "stale");
    SingleInstance next(m_socket);
    EXPECT_EQ(next.claim({}), SingleInstance::Claim::primary);
}

TEST_F(SingleInstanceTest, MalformedOrOversizedMessagesAreDropped)
{
    SingleInstance first(m_socket);
    ASSERT_EQ(first.claim({}), SingleInstance::Claim::primary);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    for (const QByteArray& message : {QByteArray("{\"not\":\"a list\"}\n"),
                                      QByteArray(SingleInstance::maxMessageBytes + 10, 'x')}) {
        const QString path = m_socket;
        // The answer; nothing when the connection was never made.
        QFuture<std::optional<QByteArray>> answer =
            QtConcurrent::run([path, message]() -> std::optional<QByteArray> {
                // Through the folder's descriptor: the path is too long for a socket address.
                const int folder = ::open(QFile::encodeName(QFileInfo(path).path()).constData(),
                                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                QLocalSocket socket;
                socket.connectToServer(QStringLiteral("/proc/self/fd/%1/").arg(folder)
                                       + QFileInfo(path).fileName());
                const bool connected = socket.waitForConnected(5000);
                ::close(folder);
                if (!connected)
                    return std::nullopt;
                socket.write(message);
                socket.waitForBytesWritten(5000);
                socket.waitForReadyRead(2000);
                return socket.readAll();
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 10000));
        EXPECT_EQ(answer.result(), std::optional(QByteArray()));
    }
    EXPECT_EQ(received.count(), 0);
}

// A start that holds the claim (it is deciding whether to serve) keeps the next one waiting; the
// lock ends with its holder, whatever file it leaves.
TEST_F(SingleInstanceTest, AStartWaitsForTheClaimOfAnother)
{
    const int held = ::open(QFile::encodeName(m_socket + ".claim").constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    {
        SingleInstance waiting(m_socket);
        EXPECT_EQ(waiting.claim({}, std::chrono::milliseconds(200)),
                  SingleInstance::Claim::handOverFailed);
    }
    ::close(held);
    SingleInstance next(m_socket);
    EXPECT_EQ(next.claim({}), SingleInstance::Claim::primary);
}

// A folder that cannot hold the socket is no other instance: the claim says which and why.
TEST_F(SingleInstanceTest, AFolderThatCannotBeUsedIsReportedWithTheReason)
{
    const QString file = m_scratch->path() + "/a file";
    TestSupport::writeFile(file, "not a folder");
    SingleInstance instance(file + "/Tessaplume/instance.sock");
    EXPECT_EQ(instance.claim({}), SingleInstance::Claim::unavailable);
    ASSERT_TRUE(instance.failure());
    EXPECT_EQ(instance.failure()->path, file + "/Tessaplume");
    EXPECT_EQ(instance.failure()->reason, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
}
