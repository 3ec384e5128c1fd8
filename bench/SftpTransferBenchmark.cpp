// Upload and download of one large file over SFTP to a local OpenSSH sshd: our client against
// OpenSSH's own `sftp` and `scp` on the same file and server. Prints MB/s for each, then the time
// to list a folder of 10,000 files beside `sftp` listing it with "ls -l".
// Usage: SftpTransferBenchmark [megabytes, default 200]. Needs root (it starts sshd and makes
// the test user, as the SFTP tests do).

#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"

// The sshd launcher of the SFTP tests, shared so that both run the same server set-up.
#include "../tests/Support/SshdTestServer.cpp"
#include "../tests/Support/TestServerFolder.cpp"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

constexpr int listedFiles = 10'000;

double megabytesPerSecond(qint64 bytes, qint64 milliseconds)
{
    return double(bytes) / (1024.0 * 1024.0) / (double(qMax<qint64>(milliseconds, 1)) / 1000.0);
}

void report(const char* tool, const char* direction, qint64 bytes, qint64 milliseconds)
{
    std::printf("%-10s %-9s %8.1f MB/s  (%lld ms)\n", tool, direction,
                megabytesPerSecond(bytes, milliseconds), static_cast<long long>(milliseconds));
}

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

bool writeSample(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    quint32 state = 0x9e3779b9u;
    for (qint64 written = 0; written < bytes; written += block.size()) {
        for (char& byte : block) {
            state = state * 1664525u + 1013904223u;
            byte = char(state >> 24);
        }
        const qint64 size = qMin<qint64>(block.size(), bytes - written);
        if (file.write(block.constData(), size) != size)
            return false;
    }
    return true;
}

// Runs an OpenSSH client with key login and no host-key checks (the server is ours, on
// loopback); returns the elapsed milliseconds, or -1.
qint64 timeTool(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    process.write(input);
    process.closeWriteChannel();
    process.waitForBytesWritten(10000);
    process.waitForFinished(-1);
    const qint64 elapsed = timer.elapsed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? elapsed : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const qint64 bytes = megabytes * 1024 * 1024;

    SshdTestServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "cannot start sshd: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir local;
    const QString sample = local.filePath(QStringLiteral("sample.bin"));
    const QString downloaded = local.filePath(QStringLiteral("downloaded.bin"));
    if (!writeSample(sample, bytes)) {
        std::fprintf(stderr, "cannot write the sample file\n");
        return 1;
    }
    const QByteArray digest = fileDigest(sample);
    const QString remoteFolder =
        server.userHome() + QStringLiteral("/bench-") + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(remoteFolder);
    const passwd* user = getpwnam(SshdTestServer::userName.toUtf8().constData());
    if (!user || ::chown(QFile::encodeName(remoteFolder).constData(), user->pw_uid, user->pw_gid))
        return 1;
    const QString remoteFile = remoteFolder + QStringLiteral("/sample.bin");
    std::printf("SFTP transfer of %lld MB to sshd on 127.0.0.1:%d\n",
                static_cast<long long>(megabytes), server.port());

    int status = 0;
    {
        auto store =
            std::make_shared<HostKeyStore>(local.filePath(QStringLiteral("hostkeys.json")));
        server.trustHostKey(*store);
        SFTPRemoteFileSystem client(QStringLiteral("127.0.0.1"), server.port(),
                                    SshdTestServer::userName, SshdTestServer::password, {}, store);
        try {
            client.connect().waitForFinished();
            QElapsedTimer timer;
            timer.start();
            client.uploadFile(QUrl::fromLocalFile(sample), remoteFile).waitForFinished();
            report("Tessaplume", "upload", bytes, timer.elapsed());
            timer.restart();
            client.downloadFile(remoteFile, QUrl::fromLocalFile(downloaded)).waitForFinished();
            report("Tessaplume", "download", bytes, timer.elapsed());
            const QString many = remoteFolder + QStringLiteral("/many");
            QDir().mkpath(many);
            for (int i = 0; i < listedFiles; ++i) {
                QFile file(many + QStringLiteral("/file-%1.txt").arg(i, 5, 10, QLatin1Char('0')));
                if (!file.open(QIODevice::WriteOnly))
                    throw std::runtime_error("cannot write the listed files");
            }
            timer.restart();
            const qsizetype listed = client.listDirectory(many).result().size();
            std::printf("%-10s %-9s %8lld ms   (%lld entries)\n", "Tessaplume", "list",
                        static_cast<long long>(timer.elapsed()), static_cast<long long>(listed));
            client.disconnect().waitForFinished();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "Tessaplume transfer failed: %s\n", failure.what());
            status = 1;
        }
        if (status == 0 && fileDigest(downloaded) != digest) {
            std::fprintf(stderr, "Tessaplume download differs from the sample\n");
            status = 1;
        }
    }

    const QString key = local.filePath(QStringLiteral("client_key"));
    QString keyError;
    if (timeTool(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                  QStringLiteral("-N"), QString(), QStringLiteral("-f"), key})
            < 0
        || !server.authorizeKey(key + QStringLiteral(".pub"))) {
        std::fprintf(stderr, "cannot make the reference client's key\n");
        return 1;
    }
    const QStringList common = {
        QStringLiteral("-i"), key,
        QStringLiteral("-o"), QStringLiteral("BatchMode=yes"),
        QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=no"),
        QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=/dev/null"),
        QStringLiteral("-o"), QStringLiteral("LogLevel=ERROR"),
        QStringLiteral("-P"), QString::number(server.port())};
    const QString account = SshdTestServer::userName + QStringLiteral("@127.0.0.1");
    const struct {
        const char* tool;
        const char* direction;
        QString program;
        QStringList arguments;
        QByteArray input;
    } references[] = {
        {"sftp", "upload", QStringLiteral("sftp"),
         common + QStringList{QStringLiteral("-b"), QStringLiteral("-"), account},
         QStringLiteral("put %1 %2\n").arg(sample, remoteFile).toUtf8()},
        {"sftp", "download", QStringLiteral("sftp"),
         common + QStringList{QStringLiteral("-b"), QStringLiteral("-"), account},
         QStringLiteral("get %1 %2\n").arg(remoteFile, downloaded).toUtf8()},
        {"scp",
         "upload",
         QStringLiteral("scp"),
         common + QStringList{sample, account + QLatin1Char(':') + remoteFile},
         {}},
        {"scp",
         "download",
         QStringLiteral("scp"),
         common + QStringList{account + QLatin1Char(':') + remoteFile, downloaded},
         {}},
    };
    const qint64 listing =
        timeTool(QStringLiteral("sftp"),
                 common + QStringList{QStringLiteral("-b"), QStringLiteral("-"), account},
                 QStringLiteral("ls -l %1/many\n").arg(remoteFolder).toUtf8());
    if (listing < 0) {
        std::fprintf(stderr, "sftp list failed\n");
        status = 1;
    } else {
        std::printf("%-10s %-9s %8lld ms\n", "sftp", "list", static_cast<long long>(listing));
    }
    for (const auto& reference : references) {
        const qint64 elapsed = timeTool(reference.program, reference.arguments, reference.input);
        if (elapsed < 0) {
            std::fprintf(stderr, "%s %s failed\n", reference.tool, reference.direction);
            status = 1;
            continue;
        }
        report(reference.tool, reference.direction, bytes, elapsed);
    }
    QDir(remoteFolder).removeRecursively();
    return status;
}
