// Upload and download of one 100 MB object through the S3 client against the S3 emulator on
// loopback (HTTPS), beside curl moving the same file to the same server. Prints MB/s, then the
// time to list a folder of 10,000 objects (ten pages) beside curl fetching the same pages.

#include "Infrastructure/RemoteFileSystem/S3RemoteFileSystem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QXmlStreamReader>

#include <cstdio>
#include <optional>

namespace {

constexpr qint64 objectSize = 100 * 1000 * 1000;
constexpr int listedObjects = 10'000;
const QString bucket = QStringLiteral("bench");

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

bool writeRandomFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator generator(7);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < objectSize; written += block.size()) {
        generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        const qint64 length = std::min<qint64>(block.size(), objectSize - written);
        if (file.write(block.constData(), length) != length)
            return false;
    }
    return true;
}

double megabytesPerSecond(qint64 milliseconds)
{
    return milliseconds > 0 ? (objectSize / 1e6) / (milliseconds / 1000.0) : 0.0;
}

// Runs curl and returns what it printed, or nothing when it failed.
std::optional<QByteArray> fetch(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("curl"), arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

QByteArray continuationToken(const QByteArray& page)
{
    QXmlStreamReader reader(page);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement
            && reader.name() == u"NextContinuationToken")
            return reader.readElementText().toUtf8();
    }
    return {};
}

void printRow(const char* tool, const char* direction, qint64 milliseconds)
{
    std::printf("%-10s %-9s %8lld ms %9.1f MB/s\n", tool, direction,
                static_cast<long long>(milliseconds), megabytesPerSecond(milliseconds));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString cert = work.filePath(QStringLiteral("cert.pem"));
    const QString key = work.filePath(QStringLiteral("key.pem"));
    if (!run(QStringLiteral("openssl"),
             {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
              "-keyout", key, "-out", cert})) {
        std::fprintf(stderr, "openssl could not make a certificate\n");
        return 1;
    }

    // This file lies in <source>/bench; the program in <build>/bench.
    const QString script = QFileInfo(QStringLiteral(__FILE__))
                               .absoluteDir()
                               .filePath(QStringLiteral("../scripts/test-servers/s3rver.sh"));
    const int port = freePort();
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("TESSAPLUME_BUILD_DIR"),
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath());
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(
        QStringLiteral("bash"),
        {script, QString::number(port), work.filePath(QStringLiteral("data")), cert, key, bucket});
    bool ready = false;
    for (QDeadlineTimer deadline(180000);
         !deadline.hasExpired() && server.state() != QProcess::NotRunning; QThread::msleep(100)) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if ((ready = socket.waitForConnected(200)))
            break;
    }
    if (!ready) {
        std::fprintf(stderr, "s3rver did not start\n");
        return 1;
    }

    const QString source = work.filePath(QStringLiteral("object.bin"));
    if (!writeRandomFile(source)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
        return 1;
    }
    std::printf("object: %lld bytes, S3 emulator on https://127.0.0.1:%d\n",
                static_cast<long long>(objectSize), port);

    S3ClientOptions options;
    options.caBundlePath = cert;
    S3RemoteFileSystem client(QStringLiteral("S3RVER"), QStringLiteral("S3RVER"),
                              QStringLiteral("us-east-1"), bucket, {},
                              QStringLiteral("127.0.0.1:%1").arg(port), {}, options);
    QElapsedTimer timer;
    try {
        timer.start();
        client
            .uploadFile(QUrl::fromLocalFile(source), u'/' + bucket + QStringLiteral("/client.bin"))
            .waitForFinished();
        printRow("client", "upload", timer.elapsed());
        timer.restart();
        client
            .downloadFile(u'/' + bucket + QStringLiteral("/client.bin"),
                          QUrl::fromLocalFile(work.filePath(QStringLiteral("client-down.bin"))))
            .waitForFinished();
        printRow("client", "download", timer.elapsed());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "client transfer failed: %s\n", error.what());
        return 1;
    }

    const QString base = QStringLiteral("https://127.0.0.1:%1/%2/").arg(port).arg(bucket);
    const QStringList common{"-sS",         "--fail",
                             "--cacert",    cert,
                             "--aws-sigv4", "aws:amz:us-east-1:s3",
                             "--user",      "S3RVER:S3RVER",
                             "-H",          "x-amz-content-sha256: UNSIGNED-PAYLOAD"};
    timer.restart();
    if (!run(QStringLiteral("curl"), common + QStringList{"-T", source, base + "curl.bin"})) {
        std::fprintf(stderr, "curl upload failed\n");
        return 1;
    }
    printRow("curl", "upload", timer.elapsed());
    timer.restart();
    if (!run(QStringLiteral("curl"),
             common
                 + QStringList{"-o", work.filePath(QStringLiteral("curl-down.bin")),
                               base + "curl.bin"}))
        return 1;
    printRow("curl", "download", timer.elapsed());

    // Many small objects, uploaded in parallel by curl; only the listings are timed.
    const QString empty = work.filePath(QStringLiteral("empty"));
    QFile(empty).open(QIODevice::WriteOnly);
    if (!run(QStringLiteral("curl"),
             common
                 + QStringList{"--no-progress-meter", "--parallel", "--parallel-max", "32", "-T",
                               empty,
                               base + QStringLiteral("many/f[00000-%1]").arg(listedObjects - 1)})) {
        std::fprintf(stderr, "curl could not create the listed objects\n");
        return 1;
    }
    // The query goes in signing order: curl signs it as written.
    timer.restart();
    QByteArray token;
    int pages = 0;
    do {
        QByteArray query = "delimiter=%2F&list-type=2&prefix=many%2F";
        if (!token.isEmpty())
            query = "continuation-token=" + QUrl::toPercentEncoding(QString::fromUtf8(token)) + '&'
                    + query;
        const std::optional<QByteArray> page =
            fetch(common + QStringList{base + u'?' + QString::fromLatin1(query)});
        if (!page) {
            std::fprintf(stderr, "curl listing failed\n");
            return 1;
        }
        token = continuationToken(*page);
        ++pages;
    } while (!token.isEmpty());
    std::printf("%-10s %-9s %8lld ms   (%d pages)\n", "curl", "list",
                static_cast<long long>(timer.elapsed()), pages);

    try {
        timer.restart();
        const qsizetype listed =
            client.listDirectory(u'/' + bucket + QStringLiteral("/many")).result().size();
        std::printf("%-10s %-9s %8lld ms   (%lld entries)\n", "client", "list",
                    static_cast<long long>(timer.elapsed()), static_cast<long long>(listed));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "client listing failed: %s\n", error.what());
        return 1;
    }
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
