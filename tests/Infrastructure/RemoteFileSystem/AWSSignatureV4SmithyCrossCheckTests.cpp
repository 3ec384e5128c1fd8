#include "Infrastructure/RemoteFileSystem/AWSSignatureV4.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

constexpr const char* accessKeyId = "AKIDEXAMPLE";
constexpr const char* secretAccessKey = "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY";

struct Case {
    QByteArray method;
    QByteArray path;
    QByteArray query;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    QByteArray payloadHash;
};

QString signerScript()
{
    return TestSupport::sourcePath(QStringLiteral("scripts/test-servers/sigv4-sign.sh"));
}

// Signs every case with @smithy/signature-v4 in one node run: one Authorization value a case.
QList<QByteArray> signWithSmithy(const QList<Case>& cases, const QString& host,
                                 const QByteArray& amzDate, QString& error)
{
    QByteArray input;
    for (const Case& c : cases) {
        QJsonObject headers;
        for (const auto& [name, value] : c.extraHeaders)
            headers.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        const QJsonObject request{{"method", QString::fromLatin1(c.method)},
                                  {"host", host},
                                  {"path", QString::fromLatin1(c.path)},
                                  {"query", QString::fromLatin1(c.query)},
                                  {"headers", headers},
                                  {"payloadHash", QString::fromLatin1(c.payloadHash)},
                                  {"date", QString::fromLatin1(amzDate)},
                                  {"accessKeyId", accessKeyId},
                                  {"secretAccessKey", secretAccessKey},
                                  {"region", "us-east-1"},
                                  {"service", "s3"}};
        input += QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    }
    QProcess node;
    // The test binary lies in <build>/tests; the signer is installed under <build>/test-tools.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("TESSAPLUME_BUILD_DIR"),
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath());
    node.setProcessEnvironment(environment);
    node.start(QStringLiteral("bash"), {signerScript()});
    node.write(input);
    node.closeWriteChannel();
    // The first run installs the signer, which takes longer than a run.
    if (!node.waitForFinished(180'000) || node.exitCode() != 0) {
        error = QStringLiteral("signer failed: ") + QString::fromUtf8(node.readAllStandardError());
        return {};
    }
    QList<QByteArray> lines = node.readAllStandardOutput().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

} // namespace

TEST(AWSSignatureV4SmithyCrossCheck, SignsByteForByteLikeAnIndependentSigner)
{
    const QByteArray emptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    const QByteArray bodyHash = AWSSignatureV4::sha256Hex("hello, signed world").toLatin1();
    const QList<Case> cases{
        {"GET", "/", {}, {}, emptyHash},
        {"GET", "/bucket", "delimiter=%2F&list-type=2&prefix=a%20b%2F", {}, emptyHash},
        // Out of order as sent: both sides sort the query when signing.
        {"GET", "/bucket", "prefix=a%20b%2F&list-type=2&delimiter=%2F", {}, emptyHash},
        {"GET", "/bucket", "continuation-token=t%2B1%3D&list-type=2&max-keys=1000", {}, emptyHash},
        {"POST", "/bucket/big.bin", "uploads=", {}, emptyHash},
        {"GET", "/bucket/dir/na%C3%AFve%20file~%2A.txt", {}, {}, emptyHash},
        {"HEAD", "/bucket/key", {}, {}, emptyHash},
        {"DELETE", "/bucket/key", "uploadId=abc%2Fdef", {}, emptyHash},
        {"GET", "/bucket/key", {}, {{"range", "bytes=0-99"}}, emptyHash},
        {"PUT",
         "/bucket/up.txt",
         {},
         {{"content-type", "text/plain"}, {"x-amz-meta-note", "two  spaces"}},
         bodyHash},
    };
    const QByteArray amzDate = "20261217T100000Z";
    const int port = 9000;
    QString error;
    const QList<QByteArray> expected =
        signWithSmithy(cases, QStringLiteral("127.0.0.1:%1").arg(port), amzDate, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(expected.size(), cases.size());

    const AWSSignatureV4 signer{QString::fromLatin1(accessKeyId),
                                QString::fromLatin1(secretAccessKey), QStringLiteral("us-east-1"),
                                QStringLiteral("s3")};
    const QDateTime date(QDate(2026, 12, 17), QTime(10, 0), QTimeZone::utc());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.method.toStdString() + ' ' + c.path.toStdString() + '?'
                     + c.query.toStdString());
        HttpRequest request;
        request.method = QString::fromLatin1(c.method);
        request.scheme = QStringLiteral("http");
        request.host = QStringLiteral("127.0.0.1");
        request.port = port;
        request.encodedPath = c.path;
        request.encodedQuery = c.query;
        for (const auto& [name, value] : c.extraHeaders)
            request.setHeader(name, value);
        signer.sign(request, QString::fromLatin1(c.payloadHash), date);
        EXPECT_EQ(request.header("Authorization").value_or(QByteArray()).toStdString(),
                  expected[i].toStdString());
    }
}
