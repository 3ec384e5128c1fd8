#include "Domain/Models/RemoteFileSystemError.h"
#include "FakeHttpsServer.h"
#include "Infrastructure/Logging/DiagnosticLog.h"
#include "Infrastructure/Logging/LogFolder.h"
#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"
#include "S3TestClient.h"
#include "ScriptedFtpServer.h"
#include "Support/SshdTestServer.h"
#include "Support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Everything a client could write where a person may read it: its activity lines, every Qt
// log message at any level, and the diagnostic files.
class Transcript {
public:
    Transcript()
    {
        s_current = this;
        QLoggingCategory::setFilterRules(QStringLiteral("tessaplume.*=true\nco.quenby.*=true"));
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                      const QString& message) { s_current->add(message); });
        m_logs = TestSupport::makeScratchDir();
        LogFolder::setOverride(m_logs->path());
    }
    ~Transcript()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        DiagnosticLog::shared().drain();
        LogFolder::setOverride(QString());
        s_current = nullptr;
    }

    RemoteServerMessageHandler handler()
    {
        return [this](const QString& message, RemoteActivityLog::Level) { add(message); };
    }
    void add(const QString& line)
    {
        QMutexLocker lock(&m_mutex);
        m_text += line + u'\n';
    }
    // All of it, the diagnostic files included.
    QString text()
    {
        DiagnosticLog::shared().drain();
        QString all;
        {
            QMutexLocker lock(&m_mutex);
            all = m_text;
        }
        QDirIterator files(m_logs->path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

private:
    static inline Transcript* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QTemporaryDir> m_logs;
    QMutex m_mutex;
    QString m_text;
};

template <typename T> void settle(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const std::exception&) {
    }
}

void expectAbsent(const QString& text, const QStringList& secrets)
{
    EXPECT_FALSE(text.isEmpty());
    for (const QString& secret : secrets)
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << " in:\n"
                                            << text.toStdString();
}

} // namespace

TEST(RemoteSecrets, FtpPasswordStaysOutOfEveryLog)
{
    const QString password = QStringLiteral("Ftp-Secret-7f3a9");
    for (const char* passReply : {"230 welcome\r\n", "530 wrong password\r\n"}) {
        Transcript transcript;
        ScriptedFtpServer server([&](ScriptedFtpServer::Session& session, const QString& command) {
            if (command.startsWith("USER "))
                session.reply("331 password please\r\n");
            else if (command.startsWith("PASS "))
                session.reply(passReply);
            else
                session.reply("200 ok\r\n");
        });
        FTPClientOptions options;
        options.replyTimeout = 5s;
        FTPRemoteFileSystem client(FTPRemoteFileSystem::Variant::ftp, "127.0.0.1", server.port(),
                                   "user", password, transcript.handler(), options);
        settle(client.connect());
        settle(client.disconnect());
        ASSERT_TRUE(server.commands().contains("PASS " + password));
        const QString text = transcript.text();
        // Both the activity line and the debug line of the masked command were captured.
        EXPECT_GE(text.count(QStringLiteral("PASS ****")), 2) << text.toStdString();
        // The length would narrow a guess as well.
        expectAbsent(text, {password, QStringLiteral("length=%1").arg(password.size())});
    }
}

TEST(RemoteSecrets, SftpPasswordStaysOutOfEveryLog)
{
    SshdTestServer sshd;
    QString error;
    ASSERT_TRUE(sshd.start(&error)) << error.toStdString();
    auto scratch = TestSupport::makeScratchDir();
    auto store = std::make_shared<HostKeyStore>(scratch->filePath("hostkeys.json"));
    sshd.trustHostKey(*store);
    for (const QString& password : {SshdTestServer::password, QStringLiteral("Wrong-Secret-91c")}) {
        Transcript transcript;
        SFTPRemoteFileSystem client("127.0.0.1", sshd.port(), SshdTestServer::userName, password,
                                    transcript.handler(), store);
        settle(client.connect());
        settle(client.listDirectory("/nonexistent-folder"));
        settle(client.disconnect());
        expectAbsent(transcript.text(), {password});
    }
}

TEST(RemoteSecrets, S3SecretKeyAndSignatureStayOutOfEveryLog)
{
    FakeHttpsServer server([](const FakeHttpsServer::Request&) {
        return FakeHttpsServer::Response{
            403,
            "<Error><Code>SignatureDoesNotMatch</Code><Message>no</Message></Error>",
            {{"Content-Type", "application/xml"}}};
    });
    Transcript transcript;
    auto messages = std::make_shared<S3TestClient::Messages>();
    auto client = S3TestClient::make(server.endpoint(), {}, {}, QStringLiteral("S3RVER"), messages);
    const RemoteFileSystemError failure = S3TestClient::errorOf(client->listDirectory("/bucket/"));
    settle(client->connect());

    ASSERT_FALSE(server.requests().isEmpty());
    const QByteArray authorization = server.requests().first().headers.value("authorization");
    const QString signature =
        QString::fromLatin1(authorization.mid(authorization.indexOf("Signature=") + 10));
    ASSERT_EQ(signature.size(), 64);
    QString all = transcript.text() + failure.description() + u'\n' + failure.message();
    {
        QMutexLocker lock(&messages->mutex);
        all += messages->lines.join(u'\n');
    }
    // S3TestClient signs with the secret key "S3RVER", which is also the access key id: look for
    // what only the signing derives from it.
    expectAbsent(all,
                 {signature, QStringLiteral("AWS4S3RVER"), QString::fromLatin1(authorization)});
}
