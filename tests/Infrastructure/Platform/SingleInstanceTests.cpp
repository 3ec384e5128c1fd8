#include "Infrastructure/Platform/SingleInstance.h"
#include "Support/TestSupport.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        m_socket = m_scratch->path() + "/instance.sock";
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
        QFuture<QByteArray> answer = QtConcurrent::run([path, message] {
            QLocalSocket socket;
            socket.connectToServer(path);
            socket.waitForConnected(5000);
            socket.write(message);
            socket.waitForBytesWritten(5000);
            socket.waitForReadyRead(2000);
            return socket.readAll();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 10000));
        EXPECT_EQ(answer.result(), "");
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
