// Upload and download of one 200 MB file through the FTP client against a private vsftpd on
// loopback, beside curl moving the same file to and from the same server. Plain FTP and implicit
// FTPS. Prints MB/s (1 MB = 10^6 bytes), then the time to list a folder of 10,000 files beside
// curl listing it. Needs root (the server logs a local test user in).

#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

constexpr qint64 fileSize = 200'000'000;
constexpr int listedFiles = 10'000;
const QString user = QStringLiteral("tpftptest");
const QString password = QStringLiteral("tp-ftp-secret");

QString launcherPath()
{
    return QStringLiteral(TESSAPLUME_SOURCE_DIR "/scripts/test-servers/vsftpd.sh");
}

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitUntilListening(QProcess& server, int port)
{
    if (!server.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired() && server.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (probe.waitForConnected(500))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void writeSource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 2654435761u) >> 13);
    for (qint64 written = 0; written < fileSize; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), fileSize - written));
}

QByteArray digest(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

double megabytesPerSecond(qint64 nanoseconds)
{
    return double(fileSize) / 1e6 / (double(nanoseconds) / 1e9);
}

qint64 timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

void runCurl(const QStringList& arguments)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments);
    if (!curl.waitForFinished(600'000) || curl.exitCode() != 0)
        std::printf("  curl failed: %s\n", curl.readAllStandardError().constData());
}

void benchmark(bool tls, const QString& scratch)
{
    const QString variantName = tls ? QStringLiteral("FTPS") : QStringLiteral("FTP");
    const QString serverDir = scratch + u'/' + variantName;
    QDir().mkpath(serverDir);
    const int port = freePort();
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("bash"), {launcherPath(), serverDir, QString::number(port),
                                          tls ? QStringLiteral("ftps") : QStringLiteral("ftp")});
    if (!waitUntilListening(server, port)) {
        std::printf("%s: vsftpd did not start: %s\n", qPrintable(variantName),
                    server.readAll().constData());
        return;
    }

    const QString source = scratch + QStringLiteral("/source.bin");
    const QString served = serverDir + QStringLiteral("/root");
    const QByteArray expected = digest(source);

    FTPClientOptions options;
    if (tls)
        options.additionalCaCertificates =
            QSslCertificate::fromPath(serverDir + QStringLiteral("/cert.pem"));
    FTPRemoteFileSystem client(tls ? FTPRemoteFileSystem::Variant::ftps
                                   : FTPRemoteFileSystem::Variant::ftp,
                               QStringLiteral("127.0.0.1"), port, user, password, {}, options);
    client.connect().waitForFinished();

    const qint64 upload = timed([&] {
        client.uploadFile(QUrl::fromLocalFile(source), QStringLiteral("/client.bin"))
            .waitForFinished();
    });
    const QString downloaded = scratch + QStringLiteral("/client-download.bin");
    const qint64 download = timed([&] {
        client.downloadFile(QStringLiteral("/client.bin"), QUrl::fromLocalFile(downloaded))
            .waitForFinished();
    });
    const QString manyFolder = served + QStringLiteral("/many");
    QDir().mkpath(manyFolder);
    for (int i = 0; i < listedFiles; ++i) {
        QFile file(manyFolder + QStringLiteral("/file-%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    qsizetype listed = 0;
    const qint64 listing =
        timed([&] { listed = client.listDirectory(QStringLiteral("/many")).result().size(); });
    client.disconnect().waitForFinished();
    const bool clientIntact = digest(served + QStringLiteral("/client.bin")) == expected
                              && digest(downloaded) == expected;

    const QString base =
        (tls ? QStringLiteral("ftps://127.0.0.1:") : QStringLiteral("ftp://127.0.0.1:"))
        + QString::number(port);
    QStringList common{QStringLiteral("-sS"), QStringLiteral("--user"), user + u':' + password};
    if (tls)
        common << QStringLiteral("--cacert") << serverDir + QStringLiteral("/cert.pem");
    const QString curlDownloaded = scratch + QStringLiteral("/curl-download.bin");
    const qint64 curlUpload = timed([&] {
        runCurl(common + QStringList{QStringLiteral("-T"), source, base + "/curl.bin"});
    });
    const qint64 curlDownload = timed([&] {
        runCurl(common + QStringList{QStringLiteral("-o"), curlDownloaded, base + "/curl.bin"});
    });

    const qint64 curlListing = timed([&] {
        runCurl(common
                + QStringList{QStringLiteral("-o"), QStringLiteral("/dev/null"), base + "/many/"});
    });

    std::printf("%s, %lld MB file on loopback\n", qPrintable(variantName), fileSize / 1'000'000);
    std::printf("  upload    Tessaplume %8.1f MB/s   curl %8.1f MB/s\n", megabytesPerSecond(upload),
                megabytesPerSecond(curlUpload));
    std::printf("  download  Tessaplume %8.1f MB/s   curl %8.1f MB/s\n",
                megabytesPerSecond(download), megabytesPerSecond(curlDownload));
    std::printf("  list %d   Tessaplume %8.1f ms     curl %8.1f ms   (%lld entries listed)\n",
                listedFiles, double(listing) / 1e6, double(curlListing) / 1e6,
                static_cast<long long>(listed));
    std::printf("  contents  %s\n", clientIntact ? "intact" : "DIFFER");
    std::fflush(stdout);

    server.kill();
    server.waitForFinished(5000);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Disk-backed scratch space next to the build, not a RAM-backed /tmp.
    QTemporaryDir scratch(QCoreApplication::applicationDirPath()
                          + QStringLiteral("/ftp-bench-XXXXXX"));
    if (!scratch.isValid())
        qFatal("no scratch folder");
    // The server's test user must reach the served folder inside it.
    QFile::setPermissions(scratch.path(),
                          QFile::permissions(scratch.path()) | QFile::ExeOther | QFile::ReadOther);
    writeSource(scratch.filePath(QStringLiteral("source.bin")));
    try {
        benchmark(false, scratch.path());
        benchmark(true, scratch.path());
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
