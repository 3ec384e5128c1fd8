#include "Infrastructure/RemoteFileSystem/AWSSignatureV4.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

struct CapturedRequest {
    int port = 0;
    QByteArray authorization;
    QByteArray amzDate;
    QString error;
};

QByteArray headerValue(const QByteArray& head, const QByteArray& name)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Runs curl's own SigV4 signing against a one-shot listener on loopback and returns what it sent.
CapturedRequest signWithCurl(const QByteArray& method, const QByteArray& pathAndQuery,
                             const QList<QByteArray>& headers, const QByteArray& body)
{
    CapturedRequest captured;
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        captured.error = server.errorString();
        return captured;
    }
    captured.port = server.serverPort();
    QStringList arguments{"-s",
                          "-o",
                          "/dev/null",
                          "--aws-sigv4",
                          "aws:amz:us-east-1:s3",
                          "--user",
                          "AKIDEXAMPLE:wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY",
                          "-X",
                          QString::fromLatin1(method)};
    for (const QByteArray& header : headers)
        arguments << "-H" << QString::fromLatin1(header);
    if (!body.isEmpty())
        arguments << "--data-binary" << QString::fromLatin1(body);
    arguments << QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())
                     + QString::fromLatin1(pathAndQuery);
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments);
    if (!curl.waitForStarted(5000) || !server.waitForNewConnection(10000)) {
        captured.error = QStringLiteral("curl did not connect: ") + curl.errorString();
        return captured;
    }
    QTcpSocket* connection = server.nextPendingConnection();
    QByteArray head;
    while (!head.contains("\r\n\r\n") && connection->waitForReadyRead(10000))
        head += connection->readAll();
    connection->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    connection->waitForBytesWritten(5000);
    connection->disconnectFromHost();
    curl.waitForFinished(10000);
    captured.authorization = headerValue(head, "authorization");
    captured.amzDate = headerValue(head, "x-amz-date");
    if (captured.authorization.isEmpty())
        captured.error = QStringLiteral("no Authorization in:\n") + QString::fromLatin1(head);
    return captured;
}

} // namespace

TEST(AWSSignatureV4CurlCrossCheck, SignsByteForByteLikeCurl)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty());
    const QByteArray emptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    const QByteArray body = "hello, signed world";
    const QByteArray bodyHash = AWSSignatureV4::sha256Hex(body).toLatin1();
    struct Case {
        QByteArray method;
        QByteArray path;
        QByteArray query;
        QList<QPair<QByteArray, QByteArray>> extraHeaders;
        QByteArray payloadHash;
        QByteArray body;
    };
    const Case cases[] = {
        {"GET", "/", {}, {}, emptyHash, {}},
        // Queries already in canonical order: curl 7.88 signs the query as written, whereas the
        // signing rules sort it (which our own tests check against the published examples).
        {"GET", "/bucket", "delimiter=%2F&list-type=2&prefix=a%20b%2F", {}, emptyHash, {}},
        {"GET",
         "/bucket",
         "continuation-token=t%2B1%3D&list-type=2&max-keys=1000",
         {},
         emptyHash,
         {}},
        {"POST", "/bucket/big.bin", "uploads=", {}, emptyHash, {}},
        {"GET", "/bucket/dir/na%C3%AFve%20file~%2A.txt", {}, {}, emptyHash, {}},
        {"HEAD", "/bucket/key", {}, {}, emptyHash, {}},
        {"DELETE", "/bucket/key", "uploadId=abc%2Fdef", {}, emptyHash, {}},
        {"GET", "/bucket/key", {}, {{"range", "bytes=0-99"}}, emptyHash, {}},
        {"PUT",
         "/bucket/up.txt",
         {},
         {{"content-type", "text/plain"}, {"x-amz-meta-note", "two  spaces"}},
         bodyHash,
         body},
    };
    const AWSSignatureV4 signer{QStringLiteral("AKIDEXAMPLE"),
                                QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"),
                                QStringLiteral("us-east-1"), QStringLiteral("s3")};
    for (const Case& c : cases) {
        const QByteArray pathAndQuery = c.query.isEmpty() ? c.path : c.path + '?' + c.query;
        SCOPED_TRACE(c.method.toStdString() + ' ' + pathAndQuery.toStdString());
        QList<QByteArray> curlHeaders{"x-amz-content-sha256: " + c.payloadHash};
        for (const auto& [name, value] : c.extraHeaders)
            curlHeaders.append(name + ": " + value);
        const CapturedRequest curl = signWithCurl(c.method, pathAndQuery, curlHeaders, c.body);
        ASSERT_TRUE(curl.error.isEmpty()) << curl.error.toStdString();

        HttpRequest request;
        request.method = QString::fromLatin1(c.method);
        request.scheme = QStringLiteral("http");
        request.host = QStringLiteral("127.0.0.1");
        request.port = curl.port;
        request.encodedPath = c.path;
        request.encodedQuery = c.query;
        for (const auto& [name, value] : c.extraHeaders)
            request.setHeader(name, value);
        QDateTime date = QDateTime::fromString(QString::fromLatin1(curl.amzDate),
                                               QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        date.setTimeSpec(Qt::UTC);
        ASSERT_TRUE(date.isValid()) << curl.amzDate.toStdString();
        signer.sign(request, QString::fromLatin1(c.payloadHash), date);
        EXPECT_EQ(request.header("Authorization").value_or(QByteArray()).toStdString(),
                  curl.authorization.toStdString());
    }
}
