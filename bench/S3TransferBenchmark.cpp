// Upload and download of one object through the S3 client against the S3 emulator on loopback
// (HTTPS), beside curl moving the same file to the same server, taking turns run by run. Prints
// each run's MB/s, the medians and the client's share of curl's throughput, then the time to list
// a folder of 10,000 objects (ten pages) beside curl fetching the same pages, then a folder of many
// small objects up and down through the remote tab's transfer engine, with its pauses, beside one
// curl moving the same files one after another.
//
// Both sides sign with AWS Signature Version 4 and send "UNSIGNED-PAYLOAD", so neither hashes the
// body; both speak HTTP/1.1 through the same libcurl and OpenSSL. The client reuses its
// connection, where curl starts a process and a TLS session per transfer. The client downloads
// into a temporary file that it flushes to disk before moving it into place; curl writes the
// final name and leaves the bytes in the page cache, so curl's download is shown once more with
// `sync` of its file added.
//
// Usage: S3TransferBenchmark [object megabytes (100, then 1000; 0: none)] [runs (5)]
//        [small files (1000)] [small-file turns (3)]
// Files go to a new folder under the current one: a RAM-backed /tmp would hide the disk.

#include "Infrastructure/RemoteFileSystem/S3RemoteFileSystem.h"

#include "SmallFileBatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Bytes of the object being measured.
qint64 objectSize = 0;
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

using Samples = std::vector<qint64>;

qint64 median(Samples values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The machine's load, to print beside the figures.
void printLoad(const char* when)
{
    double load[3] = {};
    if (::getloadavg(load, 3) == 3)
        std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

// How many objects the client lists under `folder`, or -1.
qsizetype objectsIn(S3RemoteFileSystem& client, const QString& folder)
{
    try {
        return client.listDirectory(folder).result().size();
    } catch (const std::exception&) {
        return -1;
    }
}

// `count` small files through the engine (one client, as a tab keeps it) beside one curl moving
// them one after another, `turns` times each, who goes first alternating. `common` are curl's
// signing arguments, `base` the bucket's URL.
bool smallFiles(const QStringList& common, const QString& base, const QString& cert, int port,
                const QString& work, int count, int turns)
{
    using SmallFileBatch::Series;
    const QString source = work + QStringLiteral("/small");
    if (!SmallFileBatch::makeFolder(source, count)) {
        std::fprintf(stderr, "cannot make the small files\n");
        return false;
    }
    QStringList names;
    for (const QFileInfo& file : QDir(source).entryInfoList(QDir::Files, QDir::Name))
        names.append(file.fileName());
    const QString glob = u'{' + names.join(u',') + u'}';
    S3ClientOptions options;
    options.caBundlePath = cert;
    auto client = std::make_shared<S3RemoteFileSystem>(
        QStringLiteral("S3RVER"), QStringLiteral("S3RVER"), QStringLiteral("us-east-1"), bucket,
        QString(), QStringLiteral("127.0.0.1:%1").arg(port), RemoteServerMessageHandler{}, options);
    const QString serverKey = base;
    const QString root = u'/' + bucket;
    // The objects the downloads read, put there by curl.
    QProcess put;
    put.setWorkingDirectory(source);
    put.start(QStringLiteral("curl"),
              common
                  + QStringList{"--parallel", "--parallel-max", "32", "-T", glob,
                                base + QStringLiteral("small-source/")});
    if (!put.waitForFinished(600000) || put.exitCode() != 0) {
        std::fprintf(stderr, "curl could not put the small objects\n");
        return false;
    }
    try {
        client->connect().waitForFinished();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the client could not connect: %s\n", error.what());
        return false;
    }
    std::printf("%d files of %d bytes through the engine (pauses %lld ms), %d turns\n", count,
                SmallFileBatch::fileBytes,
                static_cast<long long>(SmallFileBatch::pausesMilliseconds(count)), turns);
    printLoad("before");
    Series engineUp, engineDown, curlUp, curlDown;
    bool ok = true;
    for (int turn = 0; turn < turns; ++turn) {
        const auto ownTurn = [&] {
            const QString parent = root + QStringLiteral("/engine-%1").arg(turn);
            const qint64 up = SmallFileBatch::upload(client, serverKey, source, parent, count);
            if (up >= 0 && objectsIn(*client, parent + QStringLiteral("/small")) == count)
                engineUp.add(up);
            else
                ok = false;
            const QString local = work + QStringLiteral("/engine-down-%1").arg(turn);
            QDir().mkpath(local);
            const qint64 down =
                SmallFileBatch::download(client, serverKey, root + QStringLiteral("/small-source"),
                                         QStringLiteral("small"), local, count);
            if (down >= 0 && SmallFileBatch::holdsFolder(local + QStringLiteral("/small"), count))
                engineDown.add(down);
            else
                ok = false;
        };
        const auto referenceTurn = [&] {
            const QString parent = QStringLiteral("curl-%1/small/").arg(turn);
            QProcess upload;
            upload.setWorkingDirectory(source);
            QElapsedTimer timer;
            timer.start();
            upload.start(QStringLiteral("curl"), common + QStringList{"-T", glob, base + parent});
            const bool uploaded = upload.waitForFinished(600000) && upload.exitCode() == 0;
            const qint64 up = timer.elapsed();
            if (uploaded && objectsIn(*client, root + u'/' + parent.chopped(1)) == count)
                curlUp.add(up);
            else
                ok = false;
            const QString local = work + QStringLiteral("/curl-down-%1").arg(turn);
            QDir().mkpath(local);
            timer.restart();
            const bool downloaded =
                run(QStringLiteral("curl"),
                    common
                        + QStringList{"--output-dir", local, "--remote-name-all",
                                      base + QStringLiteral("small-source/") + glob});
            const qint64 down = timer.elapsed();
            if (downloaded && SmallFileBatch::holdsFolder(local, count))
                curlDown.add(down);
            else
                ok = false;
        };
        if (turn % 2 == 1) {
            referenceTurn();
            ownTurn();
        } else {
            ownTurn();
            referenceTurn();
        }
    }
    SmallFileBatch::print(QStringLiteral("upload"), count, engineUp, curlUp,
                          QStringLiteral("curl -T"));
    SmallFileBatch::print(QStringLiteral("download"), count, engineDown, curlDown,
                          QStringLiteral("curl -O"));
    printLoad("after");
    client->disconnect().waitForFinished();
    if (!ok)
        std::fprintf(stderr, "a small-file batch failed\n");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // The upload journal of the engine's runs goes to a scratch data folder, not the user's.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication app(argc, argv);
    QList<qint64> sizes{100'000'000, 1'000'000'000};
    if (argc > 1) {
        const qint64 megabytes = QString::fromLocal8Bit(argv[1]).toLongLong();
        sizes = megabytes > 0 ? QList<qint64>{megabytes * 1000 * 1000} : QList<qint64>{};
    }
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    const int smallCount = argc > 3 ? std::max(1, QString::fromLocal8Bit(argv[3]).toInt()) : 1000;
    const int smallTurns = argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt() : 3;
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/s3-bench-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(QDir::currentPath()));
        return 1;
    }
    const QString cert = work.filePath(QStringLiteral("cert.pem"));
    const QString key = work.filePath(QStringLiteral("key.pem"));
    if (!run(QStringLiteral("openssl"),
             {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
              "-keyout", key, "-out", cert})) {
        std::fprintf(stderr, "openssl could not make a certificate\n");
        return 1;
    }

    const QString script = QStringLiteral(TESSAPLUME_SOURCE_DIR "/scripts/test-servers/s3rver.sh");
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

    S3ClientOptions options;
    options.caBundlePath = cert;
    S3RemoteFileSystem client(QStringLiteral("S3RVER"), QStringLiteral("S3RVER"),
                              QStringLiteral("us-east-1"), bucket, {},
                              QStringLiteral("127.0.0.1:%1").arg(port), {}, options);
    const QString base = QStringLiteral("https://127.0.0.1:%1/%2/").arg(port).arg(bucket);
    const QStringList common{"-sS",         "--fail",
                             "--cacert",    cert,
                             "--aws-sigv4", "aws:amz:us-east-1:s3",
                             "--user",      "S3RVER:S3RVER",
                             "-H",          "x-amz-content-sha256: UNSIGNED-PAYLOAD"};
    const QString clientDown = work.filePath(QStringLiteral("client-down.bin"));
    const QString curlDown = work.filePath(QStringLiteral("curl-down.bin"));
    const QString clientKey = u'/' + bucket + QStringLiteral("/client.bin");
    const auto timeClient = [](Samples& samples, const char* direction, const auto& transfer) {
        QElapsedTimer timer;
        timer.start();
        try {
            transfer().waitForFinished();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "client %s failed: %s\n", direction, error.what());
            return false;
        }
        samples.push_back(timer.elapsed());
        printRow("client", direction, samples.back());
        return true;
    };
    const auto timeCurl = [&](Samples& samples, const char* direction,
                              const QStringList& arguments) {
        QElapsedTimer timer;
        timer.start();
        if (!run(QStringLiteral("curl"), common + arguments)) {
            std::fprintf(stderr, "curl %s failed\n", direction);
            return false;
        }
        samples.push_back(timer.elapsed());
        printRow("curl", direction, samples.back());
        return true;
    };
    const QString source = work.filePath(QStringLiteral("object.bin"));
    for (const qint64 size : sizes) {
        objectSize = size;
        if (!writeRandomFile(source)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
            return 1;
        }
        std::printf("object: %lld bytes, S3 emulator on https://127.0.0.1:%d\n",
                    static_cast<long long>(objectSize), port);
        Samples clientUp, curlUp, clientDownTimes, curlDownTimes, curlDurableTimes;
        printLoad("before");
        for (int pass = 0; pass < runs; ++pass) {
            // Each pass lets the other tool go first, so neither always meets the write-back the
            // other left behind.
            const bool clientFirst = pass % 2 == 0;
            const auto clientUpload = [&] {
                return timeClient(clientUp, "upload", [&] {
                    return client.uploadFile(QUrl::fromLocalFile(source), clientKey);
                });
            };
            const auto curlUpload = [&] {
                return timeCurl(curlUp, "upload", {"-T", source, base + "curl.bin"});
            };
            const auto clientDownload = [&] {
                QFile::remove(clientDown);
                return timeClient(clientDownTimes, "download", [&] {
                    return client.downloadFile(clientKey, QUrl::fromLocalFile(clientDown));
                });
            };
            // curl leaves its file in the page cache; the client's download is on disk when it
            // ends. Flushing curl's file right after gives the like-for-like figure, and spares the
            // next transfer curl's write-back.
            const auto curlDownload = [&] {
                QFile::remove(curlDown);
                if (!timeCurl(curlDownTimes, "download", {"-o", curlDown, base + "curl.bin"}))
                    return false;
                QElapsedTimer timer;
                timer.start();
                if (!run(QStringLiteral("sync"), {curlDown}))
                    return false;
                curlDurableTimes.push_back(curlDownTimes.back() + timer.elapsed());
                printRow("curl+sync", "download", curlDurableTimes.back());
                return true;
            };
            const bool done =
                clientFirst ? clientUpload() && curlUpload() && clientDownload() && curlDownload()
                            : curlUpload() && clientUpload() && curlDownload() && clientDownload();
            if (!done)
                return 1;
        }
        printLoad("after");
        std::printf("median of %d runs:\n", runs);
        printRow("client", "upload", median(clientUp));
        printRow("curl", "upload", median(curlUp));
        printRow("client", "download", median(clientDownTimes));
        printRow("curl", "download", median(curlDownTimes));
        printRow("curl+sync", "download", median(curlDurableTimes));
        const auto ratio = [](const Samples& reference, const Samples& measured) {
            return double(median(reference)) / double(std::max<qint64>(1, median(measured)));
        };
        std::printf(
            "client / curl throughput: upload %.2f, download %.2f (%.2f beside curl+sync)\n",
            ratio(curlUp, clientUp), ratio(curlDownTimes, clientDownTimes),
            ratio(curlDurableTimes, clientDownTimes));
    }
    std::fflush(stdout);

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
    QElapsedTimer timer;
    timer.start();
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
    if (smallTurns > 0
        && !smallFiles(common, base, cert, port, work.filePath(QStringLiteral("small")), smallCount,
                       smallTurns))
        return 1;
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
