// Upload and download of one 200 MB file through the FTP client against a private vsftpd on
// loopback, beside curl and lftp moving the same file to and from the same server, in turns (who
// goes first changes every turn), with the median and range of each and the machine's load. Plain
// FTP and implicit FTPS. Prints MB/s (1 MB = 10^6 bytes), then the time to list a folder of 10,000
// files beside curl listing it, then a folder of many small files up and down through the remote
// tab's transfer engine, with its pauses, beside `lftp mirror` on the same folder.
// Usage: FtpTransferBenchmark [turns, default 5] [small files, default 1000] [small-file turns,
// default 3]. Needs root (the server logs a local test user in).

#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"

#include "SmallFileBatch.h"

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

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Sets both how much writeSource writes and the numerator of each speed, so the two stay in step
// when it is changed.
constexpr qint64 fileSize = 200'000'000;
constexpr int listedFiles = 10'000;
// The client, curl and lftp all log in with this pair. The launcher gets only a folder, a port and
// a variant as arguments, so a change here has to match the account that the server accepts.
const QString user = QStringLiteral("tpftptest");
const QString password = QStringLiteral("tp-ftp-secret");

// The source folder is joined in at compile time, so the built program needs that source tree in
// place wherever it is run from.
QString launcherPath()
{
    return QStringLiteral(TESSAPLUME_SOURCE_DIR "/scripts/test-servers/vsftpd.sh");
}

// Binding to port 0 makes the kernel pick an unused port. The probe closes as it goes out of
// scope, which leaves the number free for the server to bind.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Tries real connections until one succeeds, since a started process may not have opened its port
// yet. Gives up early when the process exits, so a launcher that fails at once does not cost the
// full ten seconds.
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
        // A refused connection on loopback returns at once, so without this pause the loop would
        // spin until the server is up.
        QThread::msleep(50);
    }
    return false;
}

void writeSource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // One block of 1,048,576 bytes is filled once and written repeatedly, which keeps memory use
    // small for a 200 MB file.
    QByteArray block(1 << 20, Qt::Uninitialized);
    // Multiplying the index and keeping bits 13 to 20 gives varied bytes that are the same on
    // every run: index 0 gives 0, index 1 gives 2654435761 >> 13 = 324027, whose low byte is 187.
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 2654435761u) >> 13);
    // The last write is cut to what is left: 190 full blocks make 199,229,440 bytes, so the 191st
    // writes 770,560.
    for (qint64 written = 0; written < fileSize; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), fileSize - written));
}

// A file that cannot be opened gives the digest of no data. That differs from the digest of the
// written source, so a transfer that leaves no file shows up as differing contents.
QByteArray digest(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

// Half a second is 500,000,000 ns, which gives 200 / 0.5 = 400 MB/s.
double megabytesPerSecond(qint64 nanoseconds)
{
    return double(fileSize) / 1e6 / (double(nanoseconds) / 1e9);
}

// Measures wall time on the calling thread, so the work passed in has to block until it is done; a
// future that is merely started would count as almost nothing.
qint64 timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // Each run may take up to ten minutes. The wait also returns false when the program could not
    // be started, so a tool that is not installed ends here too.
    if (!tool.waitForFinished(600'000) || tool.exitCode() != 0) {
        std::printf("  %s failed: %s\n", qPrintable(program),
                    tool.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The first three fields are the load over 1, 5 and 15 minutes; "0.52 0.58 0.59 1/467 1234"
// becomes "0.52 0.58 0.59".
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
                                          : QStringLiteral("?");
}

// Keeps raw times and turns them into speeds only when printing, so the median and the ratios
// against lftp work on durations.
struct Series {
    QList<qint64> nanoseconds;
    // Sorts a copy, so the turns keep their order. With an even count it takes the upper of the
    // two middle values, the third of four; an empty series gives 0, which callers that divide
    // have to allow for.
    qint64 median() const
    {
        QList<qint64> sorted = nanoseconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0 : sorted.at(sorted.size() / 2);
    }
    void print(const char* label) const
    {
        if (nanoseconds.isEmpty())
            return;
        // The longest time is the lowest speed, so the two are printed swapped: times of 0.4 s and
        // 0.5 s show as (400.0–500.0).
        const auto [low, high] = std::minmax_element(nanoseconds.begin(), nanoseconds.end());
        std::printf("    %-34s median %8.1f MB/s  (%.1f–%.1f)\n", label,
                    megabytesPerSecond(median()), megabytesPerSecond(*high),
                    megabytesPerSecond(*low));
    }
};

// `count` small files through the engine (one session, as a tab keeps it) beside `lftp mirror`,
// `turns` times each, who goes first alternating. `lftp` takes lftp's arguments for a command;
// downloads go to folders in `downloads`.
void smallFiles(const std::shared_ptr<FTPRemoteFileSystem>& client, const QString& serverKey,
                const QString& served, const QString& scratch, const QString& downloads,
                const std::function<QStringList(const QString&)>& lftp, int count, int turns)
{
    using SmallFileBatch::Series;
    // Lies in the scratch folder that both variants share, so the FTP pass makes it and the FTPS
    // pass finds it there.
    const QString source = scratch + QStringLiteral("/small");
    if (!QFileInfo::exists(source) && !SmallFileBatch::makeFolder(source, count))
        qFatal("cannot make the small files");
    // Written straight to the server's disk, not through FTP. Each variant serves its own folder,
    // so it is made for each.
    if (!SmallFileBatch::makeFolder(served + QStringLiteral("/small-source"), count))
        qFatal("cannot make the served small files");
    // These are the Series of SmallFileBatch, not the one above: they take milliseconds through
    // add().
    Series engineUp, engineDown, lftpUp, lftpDown;
    // Whole milliseconds for a good run, -1 for a failed one. Callers test for >= 0, because a run
    // under one millisecond rounds down to a valid 0.
    const auto timedIf = [](bool ok, qint64 nanoseconds) {
        return ok ? nanoseconds / 1'000'000 : -1;
    };
    for (int turn = 0; turn < turns; ++turn) {
        const auto ownTurn = [&] {
            const QString parent = QStringLiteral("/engine-%1").arg(turn);
            // Finished before the upload is timed, as the batch goes into this folder. The turn
            // number in the name gives each upload an empty target.
            client->createDirectory(parent).waitForFinished();
            const qint64 up = SmallFileBatch::upload(client, serverKey, source, parent, count);
            // A turn enters the series only when the upload reports a time and the folder on the
            // server's disk holds the files, so a failed turn drops out of the median instead of
            // distorting it.
            if (up >= 0
                && SmallFileBatch::holdsFolder(served + parent + QStringLiteral("/small"), count))
                engineUp.add(up);
            const QString local = downloads + QStringLiteral("/engine-%1").arg(turn);
            QDir().mkpath(local);
            const qint64 down =
                SmallFileBatch::download(client, serverKey, QStringLiteral("/small-source"),
                                         QStringLiteral("small"), local, count);
            if (down >= 0 && SmallFileBatch::holdsFolder(local + QStringLiteral("/small"), count))
                engineDown.add(down);
        };
        const auto referenceTurn = [&] {
            const QString parent = QStringLiteral("/lftp-%1").arg(turn);
            // Shared by both timed runs below; each sets it anew before its result is judged.
            bool ran = false;
            // Covers starting lftp and logging in as well as the copying, whereas the engine's
            // client was connected before the first turn.
            const qint64 up = timed([&] {
                ran = runTool(QStringLiteral("lftp"),
                              lftp(QStringLiteral("mirror -R ") + source + u' ' + parent
                                   + QStringLiteral("/small")));
            });
            if (const qint64 ms =
                    timedIf(ran
                                && SmallFileBatch::holdsFolder(
                                    served + parent + QStringLiteral("/small"), count),
                            up);
                ms >= 0)
                lftpUp.add(ms);
            // Here the target folder itself is made, as lftp mirrors the contents of the source
            // into it. The check therefore looks in this folder, while the engine's turn is given
            // the parent and checks "small" inside it.
            const QString local = downloads + QStringLiteral("/lftp-%1/small").arg(turn);
            QDir().mkpath(local);
            const qint64 down = timed([&] {
                ran = runTool(QStringLiteral("lftp"),
                              lftp(QStringLiteral("mirror /small-source ") + local));
            });
            if (const qint64 ms = timedIf(ran && SmallFileBatch::holdsFolder(local, count), down);
                ms >= 0)
                lftpDown.add(ms);
        };
        // Turn 0 starts with the engine, turn 1 with lftp, and so on, so that neither one always
        // gets the caches the other has warmed.
        if (turn % 2 == 1) {
            referenceTurn();
            ownTurn();
        } else {
            ownTurn();
            referenceTurn();
        }
    }
    SmallFileBatch::print(QStringLiteral("upload"), count, engineUp, lftpUp,
                          QStringLiteral("lftp mirror -R"));
    SmallFileBatch::print(QStringLiteral("download"), count, engineDown, lftpDown,
                          QStringLiteral("lftp mirror"));
}

// One server lives for the whole call: single-file turns, then the listing, then the small files,
// and it is killed last. When it does not come up, only this variant is skipped and main goes on
// with the next.
void benchmark(bool tls, const QString& scratch, int turns, int smallCount, int smallTurns)
{
    const QString variantName = tls ? QStringLiteral("FTPS") : QStringLiteral("FTP");
    const QString serverDir = scratch + u'/' + variantName;
    QDir().mkpath(serverDir);
    const int port = freePort();
    QProcess server;
    // Merging puts error output into the same stream, so the readAll() in the failure message
    // shows what the launcher wrote to either.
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
    // Taken once per variant, outside all timing, and compared with each of the client's own
    // transfers.
    const QByteArray expected = digest(source);
    // Nothing in this program writes this file, so with FTPS it has to exist by the time the
    // server listens. The client, curl and lftp all get the same one.
    const QString certificate = serverDir + QStringLiteral("/cert.pem");

    FTPClientOptions options;
    if (tls)
        options.additionalCaCertificates = QSslCertificate::fromPath(certificate);
    // Runs one transfer on a new client and records two times. `whole` spans creating the client,
    // connecting, the transfer and disconnecting, which is the fair match for curl and lftp, as
    // they log in on each run; `alone` spans just the transfer.
    const auto session = [&](const std::function<void(FTPRemoteFileSystem&)>& transfer,
                             Series& whole, Series& alone) {
        QElapsedTimer timer;
        timer.start();
        FTPRemoteFileSystem client(tls ? FTPRemoteFileSystem::Variant::ftps
                                       : FTPRemoteFileSystem::Variant::ftp,
                                   QStringLiteral("127.0.0.1"), port, user, password, {}, options);
        client.connect().waitForFinished();
        alone.nanoseconds.append(timed([&] { transfer(client); }));
        client.disconnect().waitForFinished();
        whole.nanoseconds.append(timer.nsecsElapsed());
    };

    // Has no slash at the end; paths are added with their own.
    const QString base =
        (tls ? QStringLiteral("ftps://127.0.0.1:") : QStringLiteral("ftp://127.0.0.1:"))
        + QString::number(port);
    // The two flags hide curl's progress meter but keep its error messages, which runTool prints
    // on failure.
    QStringList curlCommon{QStringLiteral("-sS"), QStringLiteral("--user"), user + u':' + password};
    if (tls)
        curlCommon << QStringLiteral("--cacert") << certificate;
    // Settings come before the command in one string, so they hold when it runs. The closing "bye"
    // is needed: after -e lftp stays open for more commands, and runTool would wait until its time
    // limit.
    const auto lftp = [&](const QString& command) {
        // Clobbering has to be on because every download goes to the same local file, which exists
        // after the first one. The retry limit makes a failing transfer end with an error.
        QString settings = QStringLiteral("set net:max-retries 1; set xfer:clobber on; ");
        // On plain FTP lftp would otherwise try to switch to TLS, and the two sides would not be
        // moving the data in the same way.
        if (tls)
            settings += QStringLiteral("set ssl:ca-file ") + certificate + QStringLiteral("; ");
        else
            settings += QStringLiteral("set ftp:ssl-allow no; ");
        return QStringList{QStringLiteral("-u"), user + u',' + password, QStringLiteral("-e"),
                           settings + command + QStringLiteral("; bye"), base};
    };
    // Shared by the client, curl and lftp. The client's result is checked right after its own
    // download, before another tool overwrites it.
    const QString downloaded = scratch + QStringLiteral("/download.bin");
    Series upWhole, upAlone, downWhole, downAlone, curlUp, curlDown, lftpUp, lftpDown;
    // Covers the client's transfers, not those of the tools. Once false it stays false, and later
    // digests are skipped by the short circuit.
    bool intact = true;
    for (int turn = 0; turn < turns; ++turn) {
        // Has to run before ownDownload in each turn, since that fetches the /client.bin stored
        // here.
        const std::function<void()> ownUpload = [&] {
            session(
                [&](FTPRemoteFileSystem& client) {
                    client.uploadFile(QUrl::fromLocalFile(source), QStringLiteral("/client.bin"))
                        .waitForFinished();
                },
                upWhole, upAlone);
            // Reads the file from the server's disk after the session has closed, so hashing stays
            // out of both times.
            intact = intact && digest(served + QStringLiteral("/client.bin")) == expected;
        };
        const std::function<void()> ownDownload = [&] {
            session(
                [&](FTPRemoteFileSystem& client) {
                    client
                        .downloadFile(QStringLiteral("/client.bin"),
                                      QUrl::fromLocalFile(downloaded))
                        .waitForFinished();
                },
                downWhole, downAlone);
            intact = intact && digest(downloaded) == expected;
        };
        // Run in this order on each turn: each tool's upload comes before its download, which
        // fetches the file just stored.
        const std::function<void()> references[] = {
            [&] {
                curlUp.nanoseconds.append(timed([&] {
                    runTool(QStringLiteral("curl"),
                            curlCommon
                                + QStringList{QStringLiteral("-T"), source, base + "/curl.bin"});
                }));
            },
            [&] {
                curlDown.nanoseconds.append(timed([&] {
                    runTool(
                        QStringLiteral("curl"),
                        curlCommon
                            + QStringList{QStringLiteral("-o"), downloaded, base + "/curl.bin"});
                }));
            },
            [&] {
                lftpUp.nanoseconds.append(timed([&] {
                    runTool(QStringLiteral("lftp"), lftp(QStringLiteral("put ") + source
                                                         + QStringLiteral(" -o /lftp.bin")));
                }));
            },
            [&] {
                lftpDown.nanoseconds.append(timed([&] {
                    runTool(QStringLiteral("lftp"),
                            lftp(QStringLiteral("get /lftp.bin -o ") + downloaded));
                }));
            },
        };
        // Who goes first changes every turn.
        if (turn % 2 == 0) {
            // With the default 5 turns the client goes first in turns 0, 2 and 4 and last in turns
            // 1 and 3.
            ownUpload();
            ownDownload();
        }
        for (const auto& reference : references)
            reference();
        if (turn % 2 == 1) {
            ownUpload();
            ownDownload();
        }
    }

    const QString manyFolder = served + QStringLiteral("/many");
    QDir().mkpath(manyFolder);
    // Opening for writing is enough to create each empty file. The number is padded to five
    // digits, from file-00000.txt to file-09999.txt.
    for (int i = 0; i < listedFiles; ++i) {
        QFile file(manyFolder + QStringLiteral("/file-%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    qsizetype listed = 0;
    Series listWhole, listAlone;
    // Listed in a single session, so the median printed below is that one measurement.
    session(
        [&](FTPRemoteFileSystem& client) {
            listed = client.listDirectory(QStringLiteral("/many")).result().size();
        },
        listWhole, listAlone);
    // The slash at the end of the address makes curl list the folder instead of fetching a file.
    // This time includes starting curl and logging in.
    const qint64 curlListing = timed([&] {
        runTool(
            QStringLiteral("curl"),
            curlCommon
                + QStringList{QStringLiteral("-o"), QStringLiteral("/dev/null"), base + "/many/"});
    });

    std::printf("%s, %lld MB file on loopback, %d turns\n", qPrintable(variantName),
                fileSize / 1'000'000, turns);
    std::printf("  upload\n");
    upWhole.print("Tessaplume (whole session)");
    upAlone.print("Tessaplume (transfer alone)");
    curlUp.print("curl");
    lftpUp.print("lftp");
    std::printf("  download\n");
    downWhole.print("Tessaplume (whole session)");
    downAlone.print("Tessaplume (transfer alone)");
    curlDown.print("curl");
    lftpDown.print("lftp");
    // Below 1 means the client was quicker: 1.5 s against 2.0 s prints 0.75. The floor of 1 ns
    // keeps the division defined when no turn was run.
    std::printf("  time against lftp (whole session): upload %.2f ×, download %.2f ×\n",
                double(upWhole.median()) / double(std::max<qint64>(lftpUp.median(), 1)),
                double(downWhole.median()) / double(std::max<qint64>(lftpDown.median(), 1)));
    std::printf("  list %d   Tessaplume %8.1f ms     curl %8.1f ms   (%lld entries listed)\n",
                listedFiles, double(listAlone.median()) / 1e6, double(curlListing) / 1e6,
                static_cast<long long>(listed));
    std::printf("  contents  %s\n", intact ? "intact" : "DIFFER");
    // Output to a pipe or file is buffered, so this brings the results out before the long
    // small-file part begins.
    std::fflush(stdout);

    if (smallTurns > 0) {
        std::printf(
            "  %d files of %d bytes through the engine (pauses %lld ms), %d turns; load %s\n",
            smallCount, SmallFileBatch::fileBytes,
            static_cast<long long>(SmallFileBatch::pausesMilliseconds(smallCount)), smallTurns,
            qPrintable(loadAverage()));
        // One client serves all small-file turns and is connected before the first, so its login
        // is in none of their times.
        auto client = std::make_shared<FTPRemoteFileSystem>(
            tls ? FTPRemoteFileSystem::Variant::ftps : FTPRemoteFileSystem::Variant::ftp,
            QStringLiteral("127.0.0.1"), port, user, password, RemoteServerMessageHandler{},
            options);
        client->connect().waitForFinished();
        // The key holds scheme and port, so FTP and FTPS hand different keys to the engine.
        smallFiles(client, base + QStringLiteral("/bench"), served, scratch,
                   serverDir + QStringLiteral("/downloads"), lftp, smallCount, smallTurns);
        client->disconnect().waitForFinished();
    }

    server.kill();
    server.waitForFinished(5000);
}

} // namespace

int main(int argc, char** argv)
{
    // The upload journal of the engine's runs goes to a scratch data folder, not the user's.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication app(argc, argv);
    // Disk-backed scratch space next to the build, not a RAM-backed /tmp.
    QTemporaryDir scratch(QCoreApplication::applicationDirPath()
                          + QStringLiteral("/ftp-bench-XXXXXX"));
    if (!scratch.isValid())
        qFatal("no scratch folder");
    // The server's test user must reach the served folder inside it.
    QFile::setPermissions(scratch.path(),
                          QFile::permissions(scratch.path()) | QFile::ExeOther | QFile::ReadOther);
    // Written once, before either variant starts, as both upload this file and take their expected
    // digest from it.
    writeSource(scratch.filePath(QStringLiteral("source.bin")));
    // Text that is not a number becomes 0, and with 0 turns the transfer loop does not run.
    const int turns = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    const int smallCount = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    const int smallTurns = argc > 3 ? QByteArray(argv[3]).toInt() : 3;
    std::printf("load before: %s\n", qPrintable(loadAverage()));
    // An exception stored in a future is thrown again by waitForFinished() or result() and ends up
    // here. Unwinding destroys the server's QProcess, which kills a process still running, and
    // then the scratch folders are removed.
    try {
        benchmark(false, scratch.path(), turns, smallCount, smallTurns);
        benchmark(true, scratch.path(), turns, smallCount, smallTurns);
        std::printf("load after: %s\n", qPrintable(loadAverage()));
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
