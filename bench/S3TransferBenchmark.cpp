// Upload and download of one 100 MB object through the S3 client against the S3 emulator on
// loopback (HTTPS), beside curl moving the same file to the same server. Prints MB/s.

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

#include <cstdio>

namespace {

constexpr qint64 objectSize = 100 * 1000 * 1000;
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

    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
