#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Update/AppBundleInfo.h"
#include "Infrastructure/Update/UpdateCheckError.h"
#include "Infrastructure/Update/UpdateChecker.h"
#include "Support/TestSupport.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A one-answer-per-connection HTTPS server on loopback with a certificate made for the test.
class LocalHttpsServer : public QObject {
public:
    LocalHttpsServer(const QString& certificateFile, const QString& keyFile)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        QFile certificate(certificateFile);
        QFile key(keyFile);
        if (certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            configuration.setLocalCertificate(QSslCertificate(certificate.readAll()));
            configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        }
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(configuration);
        m_server.setHandshakeTimeout(5000);
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (m_server.hasPendingConnections())
                serve(static_cast<QSslSocket*>(m_server.nextPendingConnection()));
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QString url(const QString& path = QStringLiteral("/version.json")) const
    {
        return QStringLiteral("https://localhost:%1%2").arg(m_server.serverPort()).arg(path);
    }
    bool isListening() const { return m_server.isListening(); }

    int status = 200;
    QByteArray body;
    bool answer = true;
    QList<QByteArray> requests;

private:
    void serve(QSslSocket* socket)
    {
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            m_buffers[socket] += socket->readAll();
            if (!m_buffers[socket].contains("\r\n\r\n"))
                return;
            requests.append(m_buffers.take(socket));
            if (!answer)
                return;
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
            reply += "Content-Type: application/json\r\nConnection: close\r\n";
            if (status != 204)
                reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
            reply += "\r\n" + (status == 204 ? QByteArray() : body);
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    QSslServer m_server;
    QHash<QSslSocket*, QByteArray> m_buffers;
};

class UpdateCheckerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = TestSupport::makeScratchDir().release();
        const QString folder = s_folder->path();
        QProcess openssl;
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-days", "2", "-subj", "/CN=localhost", "-addext",
                       "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", folder + "/key.pem",
                       "-out", folder + "/cert.pem"});
        openssl.waitForFinished(30000);
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(certificate())) << "openssl could not make a certificate";
        m_server = std::make_unique<LocalHttpsServer>(certificate(), s_folder->path() + "/key.pem");
        ASSERT_TRUE(m_server->isListening());
        UserDefaults::standard().set(Setting::updateFeedURL.key, m_server->url());
        AppBundleInfo::setCurrent({QStringLiteral("1.0"), QStringLiteral("10")});
    }
    void TearDown() override
    {
        UserDefaults::standard().remove(Setting::updateFeedURL.key);
        AppBundleInfo::setCurrent({});
    }
    static QString certificate() { return s_folder->path() + "/cert.pem"; }

    // Runs a check while this thread serves the request.
    UpdateCheckResult check(FeedRequest::Options options)
    {
        UpdateChecker checker(options);
        QFuture<UpdateCheckResult> future = checker.check();
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
        return future.result();
    }
    UpdateCheckResult check() { return check(trusted()); }
    static FeedRequest::Options trusted()
    {
        FeedRequest::Options options;
        options.caFile = certificate();
        return options;
    }
    template <typename Body> static UpdateCheckError failureOf(Body body)
    {
        try {
            body();
        } catch (const UpdateCheckError& error) {
            return error;
        }
        ADD_FAILURE() << "no UpdateCheckError";
        return UpdateCheckError::missingBundleBuild();
    }

    static inline QTemporaryDir* s_folder = nullptr;
    std::unique_ptr<LocalHttpsServer> m_server;
};

QByteArray feed(qint64 build, const QByteArray& download = "https://localhost/get")
{
    return R"({"version":"2.0","build":)" + QByteArray::number(build) + R"(,"downloadURL":")"
           + download + R"("})";
}

} // namespace

TEST_F(UpdateCheckerTest, ComparesOnlyTheBuildNumbers)
{
    struct Case {
        qint64 feedBuild;
        UpdateCheckResult::Kind expected;
    };
    const Case cases[] = {{9, UpdateCheckResult::Kind::upToDate},
                          {10, UpdateCheckResult::Kind::upToDate},
                          {11, UpdateCheckResult::Kind::updateAvailable}};
    for (const Case& c : cases) {
        m_server->body = feed(c.feedBuild);
        const UpdateCheckResult result = check();
        EXPECT_EQ(result.kind, c.expected) << c.feedBuild;
        EXPECT_EQ(result.currentBuild, 10);
        if (c.expected == UpdateCheckResult::Kind::updateAvailable) {
            ASSERT_TRUE(result.info);
            EXPECT_EQ(result.info->version, "2.0");
            EXPECT_EQ(result.info->downloadURL, QUrl("https://localhost/get"));
        }
    }
    ASSERT_EQ(m_server->requests.size(), 3);
    EXPECT_TRUE(m_server->requests[0].startsWith("GET /version.json HTTP/1.1\r\n"));
    EXPECT_TRUE(m_server->requests[0].contains("\r\nAccept: application/json\r\n"));
}

TEST_F(UpdateCheckerTest, BadStatusAndUndecodableBodiesFail)
{
    struct Case {
        int status;
        QByteArray body;
        UpdateCheckError::Case expected;
        int code;
    };
    const Case cases[] = {
        {404, "not here", UpdateCheckError::Case::badStatus, 404},
        {500, feed(99), UpdateCheckError::Case::badStatus, 500},
        {204, "", UpdateCheckError::Case::decode, 0},
        {200, R"({"version":"2.0","build":11})", UpdateCheckError::Case::decode, 0},
        {200, R"({"version":"2.0","build":"11","downloadURL":"https://e/"})",
         UpdateCheckError::Case::decode, 0},
    };
    for (const Case& c : cases) {
        m_server->status = c.status;
        m_server->body = c.body;
        const UpdateCheckError error = failureOf([&] { check(); });
        EXPECT_EQ(error.errorCase(), c.expected) << c.status << c.body.toStdString();
        EXPECT_EQ(error.statusCode(), c.code);
    }
}

// Whoever answers for the feed must not be able to send the user to any page they like.
TEST_F(UpdateCheckerTest, ADownloadPageOffTheFeedsHostOrWithoutHttpsIsRefused)
{
    for (const QByteArray& download :
         {QByteArray("https://example.com/get"), QByteArray("http://localhost/get"),
          QByteArray("https://localhost.example.com/get"), QByteArray("file:///etc/passwd"),
          QByteArray("https://user@localhost/get")}) {
        m_server->body = feed(11, download);
        const UpdateCheckError error = failureOf([&] { check(); });
        EXPECT_EQ(error.errorCase(), UpdateCheckError::Case::foreignDownload)
            << download.toStdString();
        EXPECT_TRUE(error.description().contains(QString::fromUtf8(download)))
            << error.description().toStdString();
    }
    m_server->body = feed(11, "https://LOCALHOST:8443/get");
    EXPECT_EQ(check().kind, UpdateCheckResult::Kind::updateAvailable);
}

// No address, no request: the checker never falls back to a built-in host.
TEST_F(UpdateCheckerTest, NoFeedAddressMakesNoRequest)
{
    QList<QUrl> requested;
    FeedRequest::setTransport([&requested](const QUrl& url, const FeedRequest::Options&) {
        requested.append(url);
        return FeedRequest::Response{200, feed(11)};
    });
    UserDefaults::standard().remove(Setting::updateFeedURL.key);
    EXPECT_EQ(failureOf([&] { check(); }).errorCase(), UpdateCheckError::Case::network);
    FeedRequest::setTransport({});
    EXPECT_TRUE(requested.isEmpty());
    EXPECT_TRUE(UpdateChecker::feedURL().isEmpty());
}

TEST_F(UpdateCheckerTest, TransportFailuresAreNetworkErrors)
{
    m_server->body = feed(11);
    // The system store does not trust the test's certificate: verification stays on.
    EXPECT_EQ(failureOf([&] { check(FeedRequest::Options{}); }).errorCase(),
              UpdateCheckError::Case::network);

    FeedRequest::Options small = trusted();
    small.maxBodyBytes = 16;
    EXPECT_EQ(failureOf([&] { check(small); }).errorCase(), UpdateCheckError::Case::network);

    m_server->answer = false;
    FeedRequest::Options impatient = trusted();
    impatient.timeout = std::chrono::milliseconds(300);
    EXPECT_EQ(failureOf([&] { check(impatient); }).errorCase(), UpdateCheckError::Case::network);

    const qsizetype served = m_server->requests.size();
    UserDefaults::standard().set(Setting::updateFeedURL.key,
                                 QString(m_server->url()).replace("https:", "http:"));
    EXPECT_EQ(failureOf([&] { check(); }).errorCase(), UpdateCheckError::Case::network);
    EXPECT_EQ(m_server->requests.size(), served);
}

TEST_F(UpdateCheckerTest, UnreadableBuildFailsBeforeAnyRequest)
{
    m_server->body = feed(11);
    for (const QString& build : {QStringLiteral("1.2"), QStringLiteral("")}) {
        AppBundleInfo::setCurrent({QStringLiteral("1.0"), build});
        EXPECT_EQ(failureOf([&] { check(); }).errorCase(),
                  UpdateCheckError::Case::missingBundleBuild);
    }
    AppBundleInfo::setCurrent({std::nullopt, std::nullopt});
    EXPECT_EQ(failureOf([&] { check(); }).errorCase(), UpdateCheckError::Case::missingBundleBuild);
    EXPECT_TRUE(m_server->requests.isEmpty());
    EXPECT_EQ(UpdateChecker::currentVersion(), "?");
}

TEST(UpdateCheckerBuildTest, ParsesDecimalBuilds)
{
    struct Case {
        QString text;
        std::optional<qint64> expected;
    };
    const Case cases[] = {{"12", 12},
                          {"+12", 12},
                          {"-3", -3},
                          {"1.2", {}},
                          {"", {}},
                          {"+", {}},
                          {"12a", {}},
                          {" 12", {}},
                          {"9223372036854775807", INT64_MAX},
                          {"9223372036854775808", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(UpdateChecker::parseBuild(c.text), c.expected) << c.text.toStdString();
}
