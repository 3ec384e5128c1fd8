// Upload and download of one large file over SFTP: our client beside OpenSSH's `sftp` on the same
// file and server, in alternating turns (who goes first changes every turn), with the median and
// range of each and the machine's load before and after. Two servers: OpenSSH's sshd, and
// rclone's "serve sftp" (Go's SFTP library, which answers every read with at most 32 KiB), from
// which `sftp` and `curl sftp://` download too. Then the time to list a folder of 10,000 files
// beside `sftp` listing it with "ls -l".
// Tessaplume's times are given twice: the transfer alone, and a whole session as `sftp` runs one
// (connect, log in, transfer, disconnect).
// Then a folder of many small files up and down through the remote tab's transfer engine, with
// its pauses, beside `sftp put -r` / `get -r` (sshd) and `curl sftp://` (rclone) on the same
// folder, in alternating turns.
// Usage: SftpTransferBenchmark [megabytes, default 100] [turns, default 5] [small files, default
// 1000] [small-file turns, default 3]. Needs root (it starts sshd and makes the test user, as the
// SFTP tests do).

#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"

// The server launchers of the SFTP tests, shared so that both run the same server set-up.
#include "../tests/Support/RcloneSftpServer.cpp"
#include "../tests/Support/SshdTestServer.cpp"
#include "../tests/Support/TestServerFolder.cpp"
#include "../tests/Support/TestServerPort.cpp"

#include "SmallFileBatch.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMap>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int listedFiles = 10'000;

// Returns an empty array when the file cannot be opened or read. The caller compares against the
// sample's digest, so a download that left no readable file counts as different content.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Handing the open file to the hash lets it read to the end piece by piece, so a large sample
    // is never held in memory as a whole.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

bool writeSample(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Left uninitialised because the loop below sets every byte before anything is written. The
    // buffer is reused for each megabyte.
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    // Set once, outside the loop, so the sequence runs on from one block to the next instead of
    // repeating the same megabyte. The fixed start gives the same file for the same size in every
    // run.
    quint32 state = 0x9e3779b9u;
    for (qint64 written = 0; written < bytes; written += block.size()) {
        for (char& byte : block) {
            state = state * 1664525u + 1013904223u;
            // Takes the top eight bits, since the low bits of this kind of generator repeat after
            // very short cycles and would make the data easy to compress.
            byte = char(state >> 24);
        }
        // Cuts the last block to what is left: for 2.5 MiB the third pass writes 524,288 bytes.
        // `written` then passes `bytes`, which simply ends the loop.
        const qint64 size = qMin<qint64>(block.size(), bytes - written);
        if (file.write(block.constData(), size) != size)
            return false;
    }
    return true;
}

QString loadAverage()
{
    // The first three fields are the averages over 1, 5 and 15 minutes: "0.52 0.58 0.59 1/345 678"
    // becomes "0.52 0.58 0.59". The running-process count and last process id are dropped.
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
               : QStringLiteral("?");
}

// Runs a reference client; returns the elapsed milliseconds, or -1.
qint64 timeTool(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    // Lets the tool's error messages reach the terminal. Its normal output stays with QProcess,
    // which drains it while waiting, so a long "ls -l" neither blocks on a full pipe nor mixes
    // with the figures.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    // Started before the launch, so process start, connection and login all count. The result
    // therefore compares with our whole session, not with the transfer alone.
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    process.write(input);
    // End of input is what ends an `sftp` that reads its commands from standard input. Without it
    // the unlimited wait below would never return.
    process.closeWriteChannel();
    process.waitForBytesWritten(10000);
    // No time limit: the default of 30 seconds would give up on a large or slow transfer.
    process.waitForFinished(-1);
    const qint64 elapsed = timer.elapsed();
    // Both checks are needed, because the exit code means nothing after a crash. In batch mode
    // `sftp` exits with an error as soon as a transfer command fails, so a failed "put" or "get"
    // gives -1 too.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? elapsed : -1;
}

// One client session as a reference tool runs it: connect, one transfer, disconnect. Returns
// (whole session, transfer alone) in milliseconds, or -1 for both.
std::pair<qint64, qint64> timeSession(int port, const QString& user, const QString& password,
                                      const std::shared_ptr<HostKeyStore>& store,
                                      const std::function<void(SFTPRemoteFileSystem&)>& transfer)
{
    // Two clocks: this one covers creating the client through to the finished disconnect, while
    // `alone` starts only once the connection is up.
    QElapsedTimer whole;
    whole.start();
    SFTPRemoteFileSystem client(QStringLiteral("127.0.0.1"), port, user, password, {}, store);
    try {
        client.connect().waitForFinished();
        QElapsedTimer alone;
        alone.start();
        // The callback returns nothing, so an exception is its only way to report failure. It must
        // also wait for its own operation, or the clock below would stop while the transfer is
        // still running.
        transfer(client);
        // Read before disconnecting, so that closing the session counts only towards the whole.
        const qint64 transferred = alone.elapsed();
        client.disconnect().waitForFinished();
        return {whole.elapsed(), transferred};
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Tessaplume transfer failed: %s\n", failure.what());
        // Both values are negative together, so a caller may test either one: the turn loop looks
        // at the whole session, the wrapper in `ours` at the transfer.
        return {-1, -1};
    }
}

// The times of one step over all successful turns. The small-file part does not use this type; it
// brings in SmallFileBatch's own Series under the same name.
struct Series {
    QList<qint64> milliseconds;

    void add(qint64 value) { milliseconds.append(value); }
    qint64 median() const
    {
        // Sorts a copy, which leaves the stored times in the order of the turns.
        QList<qint64> sorted = milliseconds;
        std::sort(sorted.begin(), sorted.end());
        // With five times this is the third smallest; with an even number it is the upper of the
        // two middle ones, so 10, 20, 30, 40 gives 30. An empty series gives -1, which the ratio
        // output filters out.
        return sorted.isEmpty() ? -1 : sorted.at(sorted.size() / 2);
    }
};

// A connected client of the engine's, or null.
std::shared_ptr<SFTPRemoteFileSystem> connected(int port, const QString& user,
                                                const QString& password,
                                                const std::shared_ptr<HostKeyStore>& store)
{
    auto client = std::make_shared<SFTPRemoteFileSystem>(
        QStringLiteral("127.0.0.1"), port, user, password, RemoteServerMessageHandler{}, store);
    try {
        client->connect().waitForFinished();
        return client;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "cannot connect: %s\n", failure.what());
        return nullptr;
    }
}

// A folder for one turn's upload that the test user may write into.
QString userFolder(const QString& path)
{
    const passwd* user = getpwnam(SshdTestServer::userName.toUtf8().constData());
    QDir().mkpath(path);
    // This process runs as root, so a folder it makes belongs to root and a session logged in as
    // the test user could not write into it. A failure is only reported here and the path is
    // returned anyway; the file check after the transfer decides whether the turn counts.
    if (!user || ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid))
        std::fprintf(stderr, "cannot hand %s to the test user\n", qPrintable(path));
    return path;
}

// `count` small files through the engine (one session, as a tab keeps it) beside `sftp -r` on
// sshd and `curl sftp://` on rclone, `turns` times each, who goes first alternating.
int smallFiles(const SshdTestServer& server, const RcloneSftpServer& rclone,
               const std::shared_ptr<HostKeyStore>& store,
               const std::function<QStringList(int)>& openssh, const QString& scratch,
               const QString& remoteFolder, int count, int turns)
{
    using SmallFileBatch::Series;
    // The same set of files is made three times: here as the source of the uploads, in the test
    // user's folder for downloads from sshd, and under rclone's root, where its clients see it as
    // "/small".
    const QString source = scratch + QStringLiteral("/small");
    const QString sshdSource = remoteFolder + QStringLiteral("/small");
    const QString rcloneSource = rclone.rootPath() + QStringLiteral("/small");
    if (!SmallFileBatch::makeFolder(source, count) || !SmallFileBatch::makeFolder(sshdSource, count)
        || !SmallFileBatch::makeFolder(rcloneSource, count)) {
        std::fprintf(stderr, "cannot make the small files\n");
        return 1;
    }
    // These two sessions stay open for all turns, so the engine's times hold no login, whereas
    // each run of `sftp` or `curl` connects afresh within its measured time.
    const auto sshdClient =
        connected(server.port(), SshdTestServer::userName, SshdTestServer::password, store);
    const auto rcloneClient =
        connected(rclone.port(), RcloneSftpServer::userName, RcloneSftpServer::password, store);
    if (!sshdClient || !rcloneClient)
        return 1;
    const QString sshdKey = QStringLiteral("sftp://bench@127.0.0.1:%1/").arg(server.port());
    const QString rcloneKey = QStringLiteral("sftp://bench@127.0.0.1:%1/").arg(rclone.port());
    const QString curlUser = RcloneSftpServer::userName + u':' + RcloneSftpServer::password;
    const QString curlBase = QStringLiteral("sftp://127.0.0.1:%1").arg(rclone.port());
    QStringList names;
    for (const QFileInfo& file : QDir(source).entryInfoList(QDir::Files, QDir::Name))
        names.append(file.fileName());
    // curl expands a list in braces itself, so {a,b} makes one curl process handle both files in
    // turn. It serves as the upload list and as the end of the download address.
    const QString curlNames = u'{' + names.join(u',') + u'}';

    // One line of the result table: our way and the reference tool's way of doing the same job.
    // Each function gets the turn number and builds its target folder from it, so every turn
    // writes into a new folder and never over files of an earlier one.
    struct Row {
        QString label;
        QString referenceName;
        std::function<qint64(int)> engine, reference; // ms of turn n, -1 on failure
        Series engineSeries, referenceSeries;
    };
    // The functions capture this function's locals by reference, so the rows must not outlive the
    // call.
    QList<Row> rows{
        {QStringLiteral("upload, sshd"),
         QStringLiteral("sftp put -r"),
         [&](int n) {
             const QString parent = userFolder(remoteFolder + QStringLiteral("/engine-%1").arg(n));
             const qint64 ms = SmallFileBatch::upload(sshdClient, sshdKey, source, parent, count);
             // The time counts only if the target passes the check for `count` files; otherwise
             // the turn is a failure, however fast it was. The other rows do the same.
             return SmallFileBatch::holdsFolder(parent + QStringLiteral("/small"), count) ? ms : -1;
         },
         [&](int n) {
             const QString parent = userFolder(remoteFolder + QStringLiteral("/sftp-%1").arg(n));
             const qint64 ms =
                 timeTool(QStringLiteral("sftp"), openssh(server.port()),
                          QStringLiteral("put -r %1 %2/small\n").arg(source, parent).toUtf8());
             return SmallFileBatch::holdsFolder(parent + QStringLiteral("/small"), count) ? ms : -1;
         },
         {},
         {}},
        {QStringLiteral("download, sshd"),
         QStringLiteral("sftp get -r"),
         [&](int n) {
             // Downloads are written by this process or by a tool it starts, so the folder needs
             // no change of owner, unlike the upload targets on sshd.
             const QString parent = scratch + QStringLiteral("/engine-down-%1").arg(n);
             QDir().mkpath(parent);
             const qint64 ms = SmallFileBatch::download(sshdClient, sshdKey, sshdSource,
                                                        QStringLiteral("small"), parent, count);
             return SmallFileBatch::holdsFolder(parent + QStringLiteral("/small"), count) ? ms : -1;
         },
         [&](int n) {
             const QString parent = scratch + QStringLiteral("/sftp-down-%1").arg(n);
             QDir().mkpath(parent);
             const qint64 ms =
                 timeTool(QStringLiteral("sftp"), openssh(server.port()),
                          QStringLiteral("get -r %1 %2/small\n").arg(sshdSource, parent).toUtf8());
             return SmallFileBatch::holdsFolder(parent + QStringLiteral("/small"), count) ? ms : -1;
         },
         {},
         {}},
        {QStringLiteral("upload, rclone"),
         QStringLiteral("curl sftp:// -T"),
         [&](int n) {
             // Made through the server: rclone would not see a folder made behind its back.
             const QString parent = QStringLiteral("/engine-%1").arg(n);
             rcloneClient->createDirectory(parent).waitForFinished();
             const qint64 ms =
                 SmallFileBatch::upload(rcloneClient, rcloneKey, source, parent, count);
             return SmallFileBatch::holdsFolder(
                        rclone.rootPath() + parent + QStringLiteral("/small"), count)
                        ? ms
                        : -1;
         },
         [&](int n) {
             // Not created beforehand: --ftp-create-dirs makes curl create it on the server, so
             // that work falls within curl's time.
             const QString parent = QStringLiteral("/curl-%1").arg(n);
             QProcess tool;
             // The upload list holds bare file names, so curl has to run inside the source folder
             // to find them. `timeTool` cannot set a working directory, which is why this step
             // drives its own process.
             tool.setWorkingDirectory(source);
             QElapsedTimer timer;
             timer.start();
             // The address ends in a slash, which makes curl append each local file's name to it.
             tool.start(QStringLiteral("curl"),
                        {QStringLiteral("-sS"), QStringLiteral("--insecure"),
                         QStringLiteral("--ftp-create-dirs"), QStringLiteral("-u"), curlUser,
                         QStringLiteral("-T"), curlNames,
                         curlBase + parent + QStringLiteral("/small/")});
             tool.waitForFinished(-1);
             const qint64 ms = timer.elapsed();
             return tool.exitCode() == 0
                            && SmallFileBatch::holdsFolder(
                                rclone.rootPath() + parent + QStringLiteral("/small"), count)
                        ? ms
                        : -1;
         },
         {},
         {}},
        {QStringLiteral("download, rclone"),
         QStringLiteral("curl sftp:// -O"),
         [&](int n) {
             const QString parent = scratch + QStringLiteral("/engine-rdown-%1").arg(n);
             QDir().mkpath(parent);
             const qint64 ms =
                 SmallFileBatch::download(rcloneClient, rcloneKey, QStringLiteral("/small"),
                                          QStringLiteral("small"), parent, count);
             return SmallFileBatch::holdsFolder(parent + QStringLiteral("/small"), count) ? ms : -1;
         },
         [&](int n) {
             const QString target = scratch + QStringLiteral("/curl-down-%1/small").arg(n);
             // curl does not create the folder named by --output-dir unless told to, so it has to
             // exist before the run.
             QDir().mkpath(target);
             // --remote-name-all stores every file under its name on the server; without it curl
             // would write the contents to standard output.
             const qint64 ms =
                 timeTool(QStringLiteral("curl"),
                          {QStringLiteral("-sS"), QStringLiteral("--insecure"),
                           QStringLiteral("-u"), curlUser, QStringLiteral("--output-dir"), target,
                           QStringLiteral("--remote-name-all"),
                           curlBase + QStringLiteral("/small/") + curlNames});
             return SmallFileBatch::holdsFolder(target, count) ? ms : -1;
         },
         {},
         {}},
    };
    std::printf("%d files of %d bytes through the engine (pauses %lld ms), %d turns; load %s\n",
                count, SmallFileBatch::fileBytes,
                static_cast<long long>(SmallFileBatch::pausesMilliseconds(count)), turns,
                qPrintable(loadAverage()));
    std::fflush(stdout);
    int status = 0;
    for (int turn = 0; turn < turns; ++turn) {
        // By reference, because the times are added to the row itself and printed from it after
        // the last turn.
        for (Row& row : rows) {
            // A failed turn sets the exit status and adds no time, and the run goes on. A median
            // may thus rest on fewer values than there were turns.
            const auto ownTurn = [&] {
                const qint64 ms = row.engine(turn);
                if (ms < 0)
                    status = 1;
                else
                    row.engineSeries.add(ms);
            };
            const auto referenceTurn = [&] {
                const qint64 ms = row.reference(turn);
                if (ms < 0)
                    status = 1;
                else
                    row.referenceSeries.add(ms);
            };
            // Turns 0, 2, 4 start with the engine and turns 1, 3 with the reference tool, so that
            // warm caches or a passing load do not favour the same side each time. An odd number
            // of turns gives the engine one more start.
            if (turn % 2 == 1) {
                referenceTurn();
                ownTurn();
            } else {
                ownTurn();
                referenceTurn();
            }
        }
    }
    for (const Row& row : rows)
        SmallFileBatch::print(row.label, count, row.engineSeries, row.referenceSeries,
                              row.referenceName);
    std::printf("load after the small files: %s\n", qPrintable(loadAverage()));
    sshdClient->disconnect().waitForFinished();
    rcloneClient->disconnect().waitForFinished();
    return status;
}

} // namespace

// Starts both servers, prepares the sample, host keys and client key, then runs the large-file
// turns, prints them, times one listing and ends with the small files. Returns 1 if the set-up or
// any transfer turn failed.
int main(int argc, char** argv)
{
    // The upload journal of the engine's runs goes to a scratch data folder, not the user's.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication app(argc, argv);
    // The client's progress lines would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("co.quenby.Tessaplume.RemoteConnection.info=false"));
    // Arguments go by position, so "200 3 1000 0" means 200 MB, three turns and no small-file
    // part. Text that is not a number reads as 0.
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    const int turns = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    const int smallCount = argc > 3 ? QByteArray(argv[3]).toInt() : 1000;
    const int smallTurns = argc > 4 ? QByteArray(argv[4]).toInt() : 3;
    const qint64 bytes = megabytes * 1024 * 1024;

    SshdTestServer server;
    RcloneSftpServer shortReplies;
    QString error;
    if (!server.start(&error) || !shortReplies.start(&error)) {
        std::fprintf(stderr, "cannot start the servers: %s\n", qPrintable(error));
        return 1;
    }
    // Disk-backed scratch space next to the build.
    QTemporaryDir local(QCoreApplication::applicationDirPath()
                        + QStringLiteral("/sftp-bench-XXXXXX"));
    const QString sample = local.filePath(QStringLiteral("sample.bin"));
    const QString downloaded = local.filePath(QStringLiteral("downloaded.bin"));
    if (!writeSample(sample, bytes)) {
        std::fprintf(stderr, "cannot write the sample file\n");
        return 1;
    }
    // Taken once, before any timing; every large download is compared with it.
    const QByteArray digest = fileDigest(sample);
    // The random part keeps this run apart from folders other runs left in the same home.
    const QString remoteFolder =
        server.userHome() + QStringLiteral("/bench-") + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(remoteFolder);
    const passwd* user = getpwnam(SshdTestServer::userName.toUtf8().constData());
    // Needed because the folder was just made by root, while the uploads below log in as the test
    // user.
    if (!user || ::chown(QFile::encodeName(remoteFolder).constData(), user->pw_uid, user->pw_gid))
        return 1;
    // Nothing is placed here in advance: the first upload step creates the file, and the sshd
    // downloads rely on it.
    const QString remoteFile = remoteFolder + QStringLiteral("/sample.bin");
    // rclone is only downloaded from in the large-file part, so its copy goes straight into its
    // root folder.
    QFile::copy(sample, shortReplies.rootPath() + QStringLiteral("/sample.bin"));

    auto store = std::make_shared<HostKeyStore>(local.filePath(QStringLiteral("hostkeys.json")));
    server.trustHostKey(*store);
    // The fingerprint comes from the server object itself. Waiting here completes the entry before
    // the first session uses the store.
    store
        ->verify(QStringLiteral("127.0.0.1"), shortReplies.port(),
                 shortReplies.hostKeyFingerprint(), QStringLiteral("ssh-ed25519"))
        .waitForFinished();

    const QString key = local.filePath(QStringLiteral("client_key"));
    // `timeTool` serves here only to run the program: the time is ignored and a negative value
    // means failure. ssh-keygen writes the public half beside the key with ".pub" added, and that
    // is the file the server is given.
    if (timeTool(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                  QStringLiteral("-N"), QString(), QStringLiteral("-f"), key})
            < 0
        || !server.authorizeKey(key + QStringLiteral(".pub"))) {
        std::fprintf(stderr, "cannot make the reference client's key\n");
        return 1;
    }
    const auto openssh = [&](int port) {
        // BatchMode turns a password prompt, which would hang the run, into an error. The
        // /dev/null file keeps the test server's key out of the user's known hosts, and "-b -"
        // reads commands from standard input, where `timeTool` writes them.
        return QStringList{QStringLiteral("-i"), key,
                           QStringLiteral("-o"), QStringLiteral("BatchMode=yes"),
                           QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=no"),
                           QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=/dev/null"),
                           QStringLiteral("-o"), QStringLiteral("LogLevel=ERROR"),
                           QStringLiteral("-P"), QString::number(port),
                           QStringLiteral("-b"), QStringLiteral("-"),
                           SshdTestServer::userName + QStringLiteral("@127.0.0.1")};
    };

    std::printf("SFTP transfer of %lld MB on loopback (sshd on %d, rclone on %d), %d turns\n",
                static_cast<long long>(megabytes), server.port(), shortReplies.port(), turns);
    std::printf("load before: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);

    struct Step {
        QString name;
        std::function<qint64()> run; // elapsed ms, -1 on failure
        QString alone;               // series of the transfer alone, for our own steps
    };
    // Keyed by the printed step name, so names must differ or two steps would share one series. A
    // name containing "download" also switches on the content check in the turn loop.
    QMap<QString, Series> series;
    int status = 0;
    const auto ours = [&](const QString& name, int port, const QString& userName,
                          const QString& password,
                          const std::function<void(SFTPRemoteFileSystem&)>& transfer) {
        // Copies everything but `series`: the parameters of `ours` are gone by the time the step
        // runs, while the results have to land in the map printed at the end.
        return Step{name,
                    [=, &series] {
                        const auto [whole, alone] =
                            timeSession(port, userName, password, store, transfer);
                        if (alone >= 0)
                            series[name + QStringLiteral(" (transfer alone)")].add(alone);
                        return whole;
                    },
                    name + QStringLiteral(" (transfer alone)")};
    };
    // The order matters: both uploads write the same remote file, and the sshd downloads after
    // them in the same turn fetch it. Checking those downloads thus checks what the uploads left
    // on the server.
    const QList<std::pair<Step, Step>> pairs = {
        {ours(QStringLiteral("Tessaplume upload, sshd"), server.port(), SshdTestServer::userName,
              SshdTestServer::password,
              [&](SFTPRemoteFileSystem& client) {
                  client.uploadFile(QUrl::fromLocalFile(sample), remoteFile).waitForFinished();
              }),
         Step{QStringLiteral("sftp upload, sshd"),
              [&] {
                  return timeTool(QStringLiteral("sftp"), openssh(server.port()),
                                  QStringLiteral("put %1 %2\n").arg(sample, remoteFile).toUtf8());
              },
              {}}},
        {ours(QStringLiteral("Tessaplume download, sshd"), server.port(), SshdTestServer::userName,
              SshdTestServer::password,
              [&](SFTPRemoteFileSystem& client) {
                  client.downloadFile(remoteFile, QUrl::fromLocalFile(downloaded))
                      .waitForFinished();
              }),
         Step{QStringLiteral("sftp download, sshd"),
              [&] {
                  return timeTool(QStringLiteral("sftp"), openssh(server.port()),
                                  QStringLiteral("get %1 %2\n").arg(remoteFile, downloaded).toUtf8());
              },
              {}}},
        {ours(QStringLiteral("Tessaplume download, rclone"), shortReplies.port(),
              RcloneSftpServer::userName, RcloneSftpServer::password,
              [&](SFTPRemoteFileSystem& client) {
                  client.downloadFile(QStringLiteral("/sample.bin"), QUrl::fromLocalFile(downloaded))
                      .waitForFinished();
              }),
         Step{QStringLiteral("curl sftp:// download, rclone"),
              [&] {
                  return timeTool(QStringLiteral("curl"),
                                  {QStringLiteral("-sS"), QStringLiteral("--insecure"),
                                   QStringLiteral("-u"),
                                   RcloneSftpServer::userName + u':' + RcloneSftpServer::password,
                                   QStringLiteral("-o"), downloaded,
                                   QStringLiteral("sftp://127.0.0.1:%1/sample.bin")
                                       .arg(shortReplies.port())});
              },
              {}}},
    };
    for (int turn = 0; turn < turns; ++turn) {
        for (const auto& [own, reference] : pairs) {
            const bool referenceFirst = turn % 2 == 1;
            // Pointers into `pairs`, so that swapping the order does not copy the steps and their
            // captured values.
            for (const Step* step : referenceFirst ? QList<const Step*>{&reference, &own}
                                                   : QList<const Step*>{&own, &reference}) {
                const qint64 elapsed = step->run();
                if (elapsed < 0) {
                    std::fprintf(stderr, "%s failed\n", qPrintable(step->name));
                    status = 1;
                    continue;
                }
                series[step->name].add(elapsed);
                // Hashing happens after the step has returned its time, so it does not add to the
                // measured figure.
                if (step->name.contains(QStringLiteral("download"))
                    && fileDigest(downloaded) != digest) {
                    std::fprintf(stderr, "%s: the download differs\n", qPrintable(step->name));
                    status = 1;
                }
            }
        }
    }

    const auto rate = [&](qint64 milliseconds) {
        // Megabytes of 1,048,576 bytes per second: 100 MB in 500 ms gives 200.0. Counting at least
        // 1 ms avoids a division by zero for a tiny sample.
        return double(bytes) / (1024.0 * 1024.0) / (double(qMax<qint64>(milliseconds, 1)) / 1000.0);
    };
    const auto line = [&](const QString& name) {
        // Looking up a missing name adds an empty series to the map, so a step that failed every
        // turn, or a run with no turns, ends at the check below without printing.
        const Series& s = series[name];
        if (s.milliseconds.isEmpty())
            return;
        const auto [low, high] = std::minmax_element(s.milliseconds.begin(), s.milliseconds.end());
        std::printf("  %-44s median %6lld ms (%lld–%lld)  %7.1f MB/s\n", qPrintable(name),
                    static_cast<long long>(s.median()), static_cast<long long>(*low),
                    static_cast<long long>(*high), rate(s.median()));
    };
    for (const auto& [own, reference] : pairs) {
        line(own.name);
        line(own.alone);
        line(reference.name);
        const qint64 ownMedian = series[own.name].median();
        const qint64 aloneMedian = series[own.alone].median();
        const qint64 referenceMedian = series[reference.name].median();
        // Our median divided by the tool's, so below 1.00 we are faster: 600 ms against 500 ms
        // prints 1.20. The test keeps out the -1 of an empty series and a divisor of zero. Both
        // ratios use the tool's whole session, the only time known for it.
        if (ownMedian > 0 && referenceMedian > 0)
            std::printf("  → %.2f × (whole session), %.2f × (transfer alone)\n",
                        double(ownMedian) / double(referenceMedian),
                        double(aloneMedian) / double(referenceMedian));
    }

    // Listing, once.
    const QString many = remoteFolder + QStringLiteral("/many");
    QDir().mkpath(many);
    for (int i = 0; i < listedFiles; ++i) {
        // Padded to five digits, so 7 becomes "file-00007.txt" and all names have the same length.
        // The files stay empty, since only their directory entries matter.
        QFile file(many + QStringLiteral("/file-%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
    }
    qsizetype listed = 0;
    const auto [listingWhole, listing] =
        timeSession(server.port(), SshdTestServer::userName, SshdTestServer::password, store,
                    [&](SFTPRemoteFileSystem& client) {
                        // Asking for the result waits until the listing is complete, which keeps
                        // all of it inside the measured time.
                        listed = client.listDirectory(many).result().size();
                    });
    // Includes starting `sftp` and logging in, so its counterpart in the line below is our session
    // time rather than our bare listing time.
    const qint64 referenceListing =
        timeTool(QStringLiteral("sftp"), openssh(server.port()),
                 QStringLiteral("ls -l %1\n").arg(many).toUtf8());
    std::printf("  list %d: Tessaplume %lld ms (%lld entries; session %lld ms), sftp %lld ms\n",
                listedFiles, static_cast<long long>(listing), static_cast<long long>(listed),
                static_cast<long long>(listingWhole), static_cast<long long>(referenceListing));
    std::printf("load after: %s\n", qPrintable(loadAverage()));
    // Has to come before the clean-up, because its sshd folders lie inside `remoteFolder`.
    if (smallTurns > 0
        && smallFiles(server, shortReplies, store, openssh, local.path(), remoteFolder, smallCount,
                      smallTurns)
               != 0)
        status = 1;
    // This folder is in the test user's home, outside the temporary folders that delete
    // themselves, so it is removed by hand.
    QDir(remoteFolder).removeRecursively();
    return status;
}
