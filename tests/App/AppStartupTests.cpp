#include "App/AppStartup.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Persistence/StoreRecovery.h"
#include "Support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The real app, started on its own home folder (in `workingFolder`, when given, with
// `arguments`).
class AppProcess {
public:
    explicit AppProcess(const QString& home, const QString& platform = "offscreen",
                        const QStringList& arguments = {}, const QString& workingFolder = {})
        : AppProcess(TestSupport::environmentWithHome(home), arguments, platform, workingFolder)
    {
    }
    AppProcess(QProcessEnvironment environment, const QStringList& arguments,
               const QString& platform = "offscreen", const QString& workingFolder = {})
    {
        environment.insert("QT_QPA_PLATFORM", platform);
        m_process.setProcessEnvironment(environment);
        if (!workingFolder.isEmpty())
            m_process.setWorkingDirectory(workingFolder);
        m_process.start(TestSupport::appPath(), arguments);
    }
    ~AppProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(20000))
                m_process.kill();
            m_process.waitForFinished(20000);
        }
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// The deck groups in the store the running app holds, read without writing; -1 while unreadable.
int deckGroupsIn(const QString& storePath)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "peek");
        db.setDatabaseName(storePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec("SELECT count(*) FROM BookmarkFolder") && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("peek");
    return count;
}

// Every log line the app wrote under the home at `home`.
QString logsOf(const QString& home)
{
    QString log;
    QDirIterator logs(home + "/.local/state", {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile file(logs.next());
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll());
    }
    return log;
}

// `parent` with nested folders added until its path has at least `length` characters (made).
QString folderOfLength(const QString& parent, qsizetype length)
{
    QString path = parent;
    while (path.size() < length)
        path += u'/' + QString(std::min<qsizetype>(length - path.size(), 60), u'r');
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
}

// A store written by a later version of the app.
void writeNewerStore(const QString& path)
{
    ObjectStore::open(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("PRAGMA user_version = 99");
    }
    QSqlDatabase::removeDatabase("newer");
}

} // namespace

TEST(AppStartup, OnlyADamagedStoreIsReplacedByAFreshOne)
{
    using Case = ObjectStoreError::Case;
    using Action = StoreRecovery::Action;
    EXPECT_EQ(StoreRecovery::actionFor(Case::damaged), Action::startFresh);
    for (const Case failure : {Case::openFailed, Case::newerSchema, Case::migrationFailed})
        EXPECT_EQ(StoreRecovery::actionFor(failure), Action::stop);
}

TEST(AppStartup, ADamagedStoreIsKeptAsideAndTheAppStartsFreshWithTheDeckFromItsBackup)
{
    auto home = TestSupport::makeScratchDir();
    const QString folder = home->path() + "/.local/share/Tessaplume";
    const QString storePath = folder + "/Tessaplume.sqlite";
    TestSupport::writeFile(storePath, QByteArray("this is not a database, it is ").repeated(200));
    TestSupport::writeFile(storePath + "-wal", "the damaged store's journal");
    TestSupport::writeFile(folder + "/bookmarks.json", R"({"version": 1,
        "exportedAt": "2026-01-02T03:04:05Z", "favorites": [], "items": [],
        "folders": [{"id": "aaaaaaaa-0000-0000-0000-000000000001", "name": "Kept Group",
        "sortOrder": 0, "iconSymbol": "folder.fill"}]})");
    const QByteArray before = fileDigest(storePath);

    AppProcess app(home->path());
    QStringList kept;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            kept = QDir(folder).entryList({"Tessaplume.sqlite.corrupt-*"});
            return !kept.isEmpty() && QFile::exists(storePath);
        },
        60000))
        << app.process().readAllStandardError().toStdString();
    EXPECT_EQ(fileDigest(folder + '/' + kept.first()), before);
    // The fresh store never takes up the damaged one's journal (kept aside or dropped by SQLite).
    QFile journal(storePath + "-wal");
    if (journal.open(QIODevice::ReadOnly)) {
        EXPECT_NE(journal.readAll(), "the damaged store's journal");
    }
    // The fresh store gets the deck back from its backup.
    ASSERT_TRUE(QTest::qWaitFor([&] { return deckGroupsIn(storePath) > 0; }, 30000));
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

// Logout sends SIGTERM; the notice about a damaged store may still be open then. The "minimal"
// platform shows it as a desktop would.
TEST(AppStartup, ASignalWhileTheDamagedStoreNoticeIsOpenQuitsTheApp)
{
    auto home = TestSupport::makeScratchDir();
    const QString folder = home->path() + "/.local/share/Tessaplume";
    TestSupport::writeFile(folder + "/Tessaplume.sqlite",
                           QByteArray("this is not a database, it is ").repeated(200));

    AppProcess app(home->path(), "minimal");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !QDir(folder).entryList({"Tessaplume.sqlite.corrupt-*"}).isEmpty(); }, 60000));
    ::kill(pid_t(app.process().processId()), SIGTERM);
    ASSERT_TRUE(app.process().waitForFinished(60000)) << "the app ran on after SIGTERM";
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process().exitCode(), 0);
}

TEST(AppStartup, AStoreOfANewerAppStopsTheAppWithoutTouchingTheFile)
{
    auto home = TestSupport::makeScratchDir();
    const QString storePath = home->path() + "/.local/share/Tessaplume/Tessaplume.sqlite";
    QDir().mkpath(home->path() + "/.local/share/Tessaplume");
    writeNewerStore(storePath);
    const QByteArray before = fileDigest(storePath);

    AppProcess app(home->path());
    ASSERT_TRUE(app.process().waitForFinished(60000));
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_NE(app.process().exitCode(), 0);
    EXPECT_TRUE(
        app.process().readAllStandardError().contains("Failed to initialize ModelContainer: "));
    EXPECT_EQ(fileDigest(storePath), before);
}

// Logout and shutdown send SIGTERM: the app quits in order (its quit sequence runs and it exits
// normally) instead of being killed with its last changes unsaved.
TEST(AppStartup, ATerminationSignalQuitsInOrder)
{
    auto home = TestSupport::makeScratchDir();
    const QString storePath = home->path() + "/.local/share/Tessaplume/Tessaplume.sqlite";
    AppProcess app(home->path());
    // The app listens for the signal before it opens its store.
    ASSERT_TRUE(QTest::qWaitFor([&] { return deckGroupsIn(storePath) >= 0; }, 60000))
        << app.process().readAllStandardError().toStdString();

    // A fresh account gets the folder of its own launchers, the Applications place.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(home->path() + "/.local/share/applications").isDir(); }, 30000));

    ::kill(pid_t(app.process().processId()), SIGTERM);
    ASSERT_TRUE(app.process().waitForFinished(60000));
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit)
        << app.process().readAllStandardError().toStdString();
    EXPECT_EQ(app.process().exitCode(), 0);

    const QString log = logsOf(home->path());
    EXPECT_TRUE(log.contains("quitting on signal 15")) << log.toStdString();
}

// A relative file URL names a folder of the caller's working folder: the first start opens it,
// and a later start hands it to the running app, which opens it too.
TEST(AppStartup, ARelativeFileURLOpensItsFolderAtAFirstStartAndWhenHandedOver)
{
    auto home = TestSupport::makeScratchDir();
    const QString work = home->path() + "/work";
    QDir().mkpath(work + "/first-notes");
    QDir().mkpath(work + "/later-notes");
    const auto opened = [&](const char* folder) {
        return logsOf(home->path()).contains(QStringLiteral("navigate \u2192 '%1'").arg(folder));
    };
    AppProcess running(home->path(), "offscreen", {"file:first-notes"}, work);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened("first-notes"); }, 60000))
        << running.process().readAllStandardError().toStdString();

    AppProcess later(home->path(), "offscreen", {"file:later-notes"}, work);
    ASSERT_TRUE(later.process().waitForFinished(60000));
    EXPECT_EQ(later.process().exitCode(), 0)
        << later.process().readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened("later-notes"); }, 60000))
        << logsOf(home->path()).toStdString();
}

// A running app that has stopped answering (here: stopped by a signal) keeps a later start from
// handing over; that start says so and fails instead of leaving as if it had worked.
TEST(AppStartup, AStartThatTheRunningAppDoesNotAnswerSaysSoAndFails)
{
    auto home = TestSupport::makeScratchDir();
    const QString storePath = home->path() + "/.local/share/Tessaplume/Tessaplume.sqlite";
    AppProcess running(home->path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return deckGroupsIn(storePath) >= 0; }, 60000))
        << running.process().readAllStandardError().toStdString();
    const pid_t runningPid = pid_t(TestSupport::appProcessId(running.process()));
    ASSERT_NE(runningPid, 0);
    ::kill(runningPid, SIGSTOP);

    AppProcess later(home->path());
    const bool finished = later.process().waitForFinished(60000);
    ::kill(runningPid, SIGCONT);
    ASSERT_TRUE(finished);
    EXPECT_EQ(later.process().exitStatus(), QProcess::NormalExit);
    EXPECT_NE(later.process().exitCode(), 0);
    EXPECT_TRUE(later.process().readAllStandardError().contains("does not answer"));
}

// A socket address holds about a hundred bytes, less than the runtime folder (or, without one, the
// home's cache folder) may take: the first start still becomes the one that later starts hand
// their arguments to.
TEST(AppStartup, TheFirstStartServesLaterOnesWhateverTheLengthOfItsFolders)
{
    struct Case {
        const char* name;
        bool runtimeFolder;
    };
    for (const Case& test : {Case{"a runtime folder of 150 characters", true},
                             Case{"no runtime folder, and a long home", false}}) {
        SCOPED_TRACE(test.name);
        auto scratch = TestSupport::makeScratchDir();
        const QString home = folderOfLength(scratch->path() + "/home", 120);
        QProcessEnvironment environment = TestSupport::environmentWithHome(home);
        if (test.runtimeFolder)
            environment.insert("XDG_RUNTIME_DIR", folderOfLength(scratch->path() + "/run", 150));
        else
            environment.remove("XDG_RUNTIME_DIR");
        const QString storePath = home + "/.local/share/Tessaplume/Tessaplume.sqlite";
        AppProcess first(environment, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return deckGroupsIn(storePath) >= 0; }, 60000))
            << first.process().readAllStandardError().toStdString();

        // A folder that does not exist: the first start says it cannot open it, in its log.
        const QString missing = scratch->path() + "/no such folder";
        AppProcess later(environment, {missing});
        ASSERT_TRUE(later.process().waitForFinished(60000));
        EXPECT_EQ(later.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.process().exitCode(), 0)
            << later.process().readAllStandardError().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return logsOf(home).contains(missing); }, 30000))
            << logsOf(home).toStdString();
        EXPECT_EQ(first.process().state(), QProcess::Running);
    }
}

// A runtime folder that cannot hold the app's folder stops the start with that reason, not with
// words about another start that does not answer.
TEST(AppStartup, ARuntimeFolderThatIsAFileStopsTheStartWithTheReason)
{
    auto home = TestSupport::makeScratchDir();
    const QString runtime = home->path() + "/runtime-file";
    TestSupport::writeFile(runtime, "not a folder");
    QProcessEnvironment environment = TestSupport::environmentWithHome(home->path());
    environment.insert("XDG_RUNTIME_DIR", runtime);
    AppProcess app(environment, {});
    ASSERT_TRUE(app.process().waitForFinished(60000));
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_NE(app.process().exitCode(), 0);
    const QString said = QString::fromLocal8Bit(app.process().readAllStandardError());
    EXPECT_TRUE(said.contains(runtime + "/Tessaplume, which cannot be used: Not a directory"))
        << said.toStdString();
    EXPECT_FALSE(said.contains("does not answer")) << said.toStdString();
}

// Qt's PDF and multimedia libraries, the sound server's client, libheif with its codecs, and
// libcurl, libssh, libarchive and GIO with theirs are no part of start-up: the executable does not
// need them, and the running app loads them afterwards (the media library against the executable's
// own symbols).
TEST(AppStartup, TheMediaLibrariesLoadOnlyAfterStartUp)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {TestSupport::appPath()});
    ASSERT_TRUE(ldd.waitForFinished(60000));
    const QString needed = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    ASSERT_TRUE(needed.contains("libQt6Widgets")) << needed.toStdString();
    for (const char* library :
         {"libQt6Multimedia", "libQt6Pdf", "libpulse", "libheif", "libde265", "libtessaplume-",
          "libcurl", "libssh", "libarchive", "libnghttp2", "libldap", "libgio", "libmount"})
        EXPECT_FALSE(needed.contains(library)) << library;

    auto home = TestSupport::makeScratchDir();
    AppProcess app(home->path());
    const QString maps =
        QStringLiteral("/proc/%1/maps").arg(TestSupport::appProcessId(app.process()));
    const auto mapped = [&](const char* library) {
        QFile file(maps);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(library);
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return mapped("libtessaplume-media") && mapped("libQt6Multimedia")
                   && mapped("libtessaplume-decoders") && mapped("libheif") && mapped("libcurl")
                   && mapped("libssh") && mapped("libarchive") && mapped("libgio");
        },
        60000))
        << app.process().readAllStandardError().toStdString();
    // A load that fails on a missing symbol maps the library only for a moment.
    QTest::qWait(300);
    EXPECT_TRUE(mapped("libtessaplume-media"));
    EXPECT_TRUE(mapped("libtessaplume-decoders"));
}
