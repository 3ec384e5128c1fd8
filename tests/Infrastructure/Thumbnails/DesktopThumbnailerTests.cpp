/*
 * Tests thumbnails made by other programs and shared through the freedesktop cache: parsing a
 * thumbnailer's entry, running it, storing and finding the picture, remembering failures, and
 * asking a thumbnail service over D-Bus. The fixture installs a shell script as thumbnailer for
 * ZIP archives. The script logs its arguments, so a test can tell a real run from an answer out of
 * the cache. File names are followed as bytes, because the cache key is computed from them.
 */
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Thumbnails/ContentThumbnailer.h"
#include "Infrastructure/Thumbnails/DesktopThumbnailer.h"
#include "Infrastructure/Thumbnails/FreedesktopThumbnailCache.h"
#include "Infrastructure/Thumbnails/ThumbnailerEntry.h"
#include "Support/ByteNames.h"
#include "Support/GlibThumbnailVerdict.h"
#include "Support/TestSupport.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

TEST(ThumbnailerEntryTest, ParsesEntriesAndFillsFieldCodesInsideTheirOwnArguments)
{
    // The Exec line of the first group must not be taken. The other one mixes quotes, escaped
    // quotes, a code inside a longer argument, a doubled percent sign and an unknown code.
    const QByteArray text = "# made by hand\n[Desktop Entry]\nExec=ignored\n"
                            "[Thumbnailer Entry]\nTryExec=sh\n"
                            "Exec=sh \"-c\" \"echo \\\"$1\\\"\" --size=%s %u %i %o 100%% %x\n"
                            "MimeType=application/zip;application/x-tar;\n";
    const std::optional<ThumbnailerEntry> entry = ThumbnailerEntry::parse(text, "t.thumbnailer");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->tryExec, QStringLiteral("sh"));
    EXPECT_EQ(entry->mimeTypes, (QStringList{"application/zip", "application/x-tar"}));
    EXPECT_TRUE(entry->handles(QStringLiteral("application/x-tar")));
    // Parsing only splits and unquotes. The codes stay until arguments() fills them, so a file
    // name is put in after the splitting and cannot be split itself.
    EXPECT_EQ(entry->exec, (QStringList{"sh", "-c", "echo \"$1\"", "--size=%s", "%u", "%i", "%o",
                                        "100%%", "%x"}));

    // A name full of shell syntax stays one argument and is never run; a name's bytes stay its
    // bytes.
    const QByteArray input = "/data/a b;$(touch gotcha)'\xE9.zip";
    const QList<QByteArray> command =
        entry->arguments(input, "file:///data/a%20b", "/out/t.png", 256);
    ASSERT_FALSE(command.isEmpty());
    // The program is resolved to a full path that differs between systems, so only its end is
    // compared.
    EXPECT_TRUE(command.first().endsWith("/sh"));
    // %s is filled inside its argument, giving --size=256, and 100%% becomes 100%. The unknown %x
    // leaves an empty argument, so the ones around it keep their places.
    EXPECT_EQ(command.mid(1),
              (QList<QByteArray>{"-c", "echo \"$1\"", "--size=256", "file:///data/a%20b", input,
                                 "/out/t.png", "100%", ""}));

    // None of these gives an entry: the first has no Exec line, the second ends inside a quote,
    // the third lacks the right group.
    EXPECT_FALSE(ThumbnailerEntry::parse("[Thumbnailer Entry]\nMimeType=a/b;\n", "no exec"));
    EXPECT_FALSE(ThumbnailerEntry::parse("[Thumbnailer Entry]\nExec=x \"open\n", "bad quote"));
    EXPECT_FALSE(ThumbnailerEntry::parse("[Other]\nExec=x\nMimeType=a/b;\n", "no group"));
}

// A thumbnailer of our own for ZIP archives installed for this user, as a desktop installs one:
// a script that notes its arguments and writes a picture to its output, or fails, or hangs.
class DesktopThumbnailerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        entries = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                  + QStringLiteral("/thumbnailers");
        QDir().mkpath(entries);
        // Twice as wide as high and larger than any size asked for, so a wrong scale or shape
        // shows: fitted to 256 it is 256 by 128, to 200 it is 200 by 100.
        QImage picture(600, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        ASSERT_TRUE(picture.save(path("made.png")));
        // If a shell ever ran this name, it would leave a file called gotcha, which a test looks
        // for.
        archive = path("odd name; $(touch gotcha).zip");
        TestSupport::writeFile(archive, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    }
    void TearDown() override
    {
        // The entry lies in the user's data folder, outside the scratch folder, so it has to be
        // removed by hand or it would serve later tests.
        QFile::remove(entries + QStringLiteral("/tessaplume-test.thumbnailer"));
    }

    QString path(const char* name) const { return scratch->path() + u'/' + QLatin1String(name); }

    // Installs the entry; `body` is the script's work after it noted its arguments.
    void install(const QByteArray& body)
    {
        const QString script = path("thumbnail.sh");
        // Each argument gets its own line and the log is appended to, so three lines mean one run
        // and six mean two.
        TestSupport::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '"
                                           + QFile::encodeName(path("calls")) + "'\n" + body);
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The order of the codes fixes what the script sees: $1 is the size, $2 the URI and $3 the
        // output path, which is where a body has to write.
        TestSupport::writeFile(entries + QStringLiteral("/tessaplume-test.thumbnailer"),
                               "[Thumbnailer Entry]\nExec=" + QFile::encodeName(script)
                                   + " %s %u %o\nMimeType=application/zip;\n");
    }
    QStringList calls() const
    {
        QFile file(path("calls"));
        // No log means the script has not run, which counts as no calls.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QString entries;
    QString archive;
};

} // namespace

TEST_F(DesktopThumbnailerTest, AnInstalledThumbnailerFillsTheSharedCache)
{
    // The script copies the large picture whatever size it was given, so the sizes checked below
    // come from scaling after it has finished.
    install("cp '" + QFile::encodeName(path("made.png")) + "' \"$3\"\n");
    const std::optional<QImage> made = ContentThumbnailer::make(archive, 200);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), QSize(200, 100));

    // Asked for the size class holding 200 pixels, with the file's URI, into the cache folder.
    const QStringList arguments = calls();
    ASSERT_EQ(arguments.size(), 3) << arguments.join(u'|').toStdString();
    EXPECT_EQ(arguments.at(0), QStringLiteral("256"));
    EXPECT_EQ(arguments.at(1), QString::fromLatin1(FreedesktopThumbnailCache::uri(archive)));
    const QString large = FreedesktopThumbnailCache::root() + QStringLiteral("/large/");
    EXPECT_TRUE(arguments.at(2).startsWith(large)) << arguments.at(2).toStdString();
    // The script wrote to a temporary name in the cache folder, which is gone once the picture is
    // stored under its final one.
    EXPECT_FALSE(QFile::exists(arguments.at(2)));
    // The script inherits no reason to create this file, so finding it would mean the archive's
    // name had been run as a command.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("gotcha"))));

    // Stored as the freedesktop thumbnail standard asks, for every program of the desktop to use.
    const QString stored = large + FreedesktopThumbnailCache::fileName(archive);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(stored).constData(), &info), 0);
    // Only the owner may read or write. The mask keeps the special bits in the comparison as well
    // as the ordinary ones.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    const QImage cached = QImageReader(stored).read();
    // The cache holds the full size class, 256 by 128, and not the 200 by 100 handed to the
    // caller.
    EXPECT_EQ(cached.size(), QSize(256, 128));
    EXPECT_EQ(glibThumbnailVerdict(QFile::encodeName(archive)).toStdString(), "TRUE");
    // URI and modification time tie the picture to one state of one file, so a thumbnail of an
    // older state can be recognized.
    EXPECT_EQ(cached.text(QStringLiteral("Thumb::URI")),
              QString::fromLatin1(FreedesktopThumbnailCache::uri(archive)));
    EXPECT_EQ(cached.text(QStringLiteral("Thumb::MTime")),
              QString::number(QFileInfo(archive).lastModified().toSecsSinceEpoch()));

    // The cache answers from now on.
    ASSERT_TRUE(ContentThumbnailer::make(archive, 100));
    // 100 pixels would fit a smaller size class, yet the stored larger picture serves, and the log
    // still has the three lines of the first run.
    EXPECT_EQ(calls().size(), 3);
}

// The cache's key is the file's URI as GLib and the desktop's thumbnailers write it: the name's
// bytes percent-encoded, RFC 2396's path characters kept but ";".
TEST(FreedesktopThumbnailCacheTest, TheKeyIsTheURIOfTheNamesBytes)
{
    // The path is held as bytes, since not every row is valid UTF-8.
    struct Case {
        QByteArray path;
        const char* uri;
    };
    // A lone E9 byte and the two-byte UTF-8 form of the same letter give different URIs, so files
    // named either way do not share a thumbnail. A backslash written out in a name is encoded as
    // %5C and not read as an escape. In the last row ".." removes the folder before it, leaving
    // /data/x.
    const Case cases[] = {
        {"/data/plain.png", "file:///data/plain.png"},
        {"/data/caf\xE9.png", "file:///data/caf%E9.png"},
        {"/data/caf\xC3\xA9.png", "file:///data/caf%C3%A9.png"},
        {"/data/\xEE\xBE\x80\xEE\xBF\xBF", "file:///data/%EE%BE%80%EE%BF%BF"},
        {"/data/caf\\xE9.txt", "file:///data/caf%5CxE9.txt"},
        {"/data/a b;c#d?e%f", "file:///data/a%20b%3Bc%23d%3Fe%25f"},
        {"/data/!$&'()*+,=:@~-_.", "file:///data/!$&'()*+,=:@~-_."},
        {"/data/two\nlines/../x", "file:///data/x"},
    };
    for (const Case& c : cases) {
        // The bytes go through text on the way, so this also checks that toText() loses none of
        // them.
        EXPECT_EQ(FreedesktopThumbnailCache::uri(FileNameBytes::toText(c.path)), c.uri)
            << c.path.toStdString();
    }
}

// For every name the thumbnailer gets the file's bytes and their URI, and the thumbnail is
// stored under the key another program finds it by, and found again.
TEST_F(DesktopThumbnailerTest, EveryNameReachesTheThumbnailerAndTheCacheByItsBytes)
{
    const QString script = path("thumbnail.sh");
    // Unlike install(), this ends each argument with a NUL, because a name may contain a newline,
    // and overwrites the log, so it holds the latest run only. Here $1 is the file's path, not the
    // size.
    TestSupport::writeFile(script, "#!/bin/sh\nprintf '%s\\0' \"$@\" > '"
                                       + QFile::encodeName(path("calls")) + "'\ncp '"
                                       + QFile::encodeName(path("made.png")) + "' \"$3\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TestSupport::writeFile(entries + QStringLiteral("/tessaplume-test.thumbnailer"),
                           "[Thumbnailer Entry]\nExec=" + QFile::encodeName(script)
                               + " %i %u %o\nMimeType=application/zip;\n");
    const QByteArray folder = QFile::encodeName(scratch->path());
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        // Cut to 200 bytes so that the name still fits the usual limit of 255 with .zip added.
        const QByteArray file = folder + '/' + name.bytes.left(200) + ".zip";
        ASSERT_TRUE(ByteNames::writeRaw(file, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')));
        const QString text = ByteNames::text(file);
        ASSERT_TRUE(ContentThumbnailer::make(text, 200));
        const QList<QByteArray> arguments =
            ByteNames::readRaw(QFile::encodeName(path("calls"))).split('\0');
        // Three arguments, each ended by a NUL, split into four parts, the last one empty.
        ASSERT_EQ(arguments.size(), 4);
        EXPECT_EQ(arguments.at(0), file);
        // The expected URI is built here without FreedesktopThumbnailCache::uri(), so an error
        // there cannot hide by appearing on both sides.
        EXPECT_EQ(arguments.at(1), "file://" + file.toPercentEncoding("/!$&'()*+,=:@~"));
        // The file name is the MD5 of the URI in hex, and 200 pixels belong to the large class.
        const QByteArray stored =
            QFile::encodeName(FreedesktopThumbnailCache::root()) + "/large/"
            + QCryptographicHash::hash(arguments.at(1), QCryptographicHash::Md5).toHex() + ".png";
        EXPECT_TRUE(ByteNames::existsRaw(stored));
        ASSERT_TRUE(FreedesktopThumbnailCache::lookup(text));
        EXPECT_EQ(glibThumbnailVerdict(file).toStdString(), "TRUE");
        // Archive and thumbnail are both removed, so the next name starts from nothing.
        ByteNames::removeTree(file);
        ByteNames::removeTree(stored);
    }
}

TEST_F(DesktopThumbnailerTest, AFailureIsRememberedUntilTheFileChanges)
{
    int changes = 0;
    // The first script fails at once, the second outlasts the 500 ms limit. Its exec puts sleep in
    // the shell's place, so ending the started process ends the sleeper too.
    for (const QByteArray& failing : {QByteArray("exit 3\n"), QByteArray("exec sleep 30\n")}) {
        install(failing);
        // The log is appended to, so lines of the previous round would spoil the count below.
        QFile::remove(path("calls"));
        EXPECT_FALSE(
            DesktopThumbnailer::generate(archive, QStringLiteral("application/zip"), 128, 500ms));
        EXPECT_TRUE(FreedesktopThumbnailCache::hasFailed(archive));
        EXPECT_FALSE(
            DesktopThumbnailer::generate(archive, QStringLiteral("application/zip"), 128, 500ms));
        // Two requests but three lines: the second was answered from the remembered failure
        // without starting the script.
        EXPECT_EQ(calls().size(), 3) << failing.toStdString();

        // Changed, the file is tried again.
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The counter puts the time 10 seconds ahead in the first round and 20 in the second, so
        // it differs from the earlier one even when compared in whole seconds.
        file.setFileTime(QDateTime::currentDateTime().addSecs(10 * ++changes),
                         QFileDevice::FileModificationTime);
        file.close();
        EXPECT_FALSE(FreedesktopThumbnailCache::hasFailed(archive));
    }
    // FIFOs and devices are never handed over.
    EXPECT_FALSE(DesktopThumbnailer::generate(QStringLiteral("/dev/zero"),
                                              QStringLiteral("application/zip"), 128, 500ms));
}

namespace {

const QString kThumbnailService = QStringLiteral("org.freedesktop.thumbnails.Thumbnailer1");
const QString kThumbnailPath = QStringLiteral("/org/freedesktop/thumbnails/Thumbnailer1");

// The desktop's thumbnail service as the freedesktop standard describes it, on a bus of the
// test's own: it thumbnails ZIP archives into the shared cache and says when a job is finished.
class FakeThumbnailService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.thumbnails.Thumbnailer1")
public:
    explicit FakeThumbnailService(QDBusConnection connection)
        : m_connection(std::move(connection))
    {
    }

    QStringList queued;

public slots:
    // The caller gets two lists: the returned URI schemes, then the MIME types, which Qt sends as
    // a second output because the parameter is a non-const reference.
    QStringList GetSupported(QStringList& mimeTypes)
    {
        mimeTypes = {QStringLiteral("application/zip")};
        return {QStringLiteral("file")};
    }
    QStringList GetFlavors() { return {QStringLiteral("normal"), QStringLiteral("large")}; }
    // Notes the request, stores the picture and returns a handle at once; the end of the job is
    // told separately by a signal carrying the same handle.
    uint Queue(const QStringList& uris, const QStringList& mimeTypes, const QString& flavor,
               const QString& scheduler, uint unqueue)
    {
        Q_UNUSED(scheduler);
        Q_UNUSED(unqueue);
        queued << uris << mimeTypes << flavor;
        QImage picture(400, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        // Stored before the signal goes out, so a client that looks in the cache on hearing it
        // finds the picture.
        FreedesktopThumbnailCache::store(FileNameBytes::localPath(QUrl(uris.value(0))), picture,
                                         FreedesktopThumbnailCache::flavorFor(256),
                                         mimeTypes.value(0));
        const uint handle = 7;
        // The zero timer lets this slot return first. Sent from here directly, the signal would
        // leave before the reply and name a handle the client has not received yet.
        QTimer::singleShot(0, this, [this, handle] {
            QDBusMessage finished = QDBusMessage::createSignal(kThumbnailPath, kThumbnailService,
                                                               QStringLiteral("Finished"));
            finished << handle;
            m_connection.send(finished);
        });
        return handle;
    }

private:
    QDBusConnection m_connection;
};

} // namespace

TEST_F(DesktopThumbnailerTest, TheDesktopsThumbnailServiceIsAskedWhereItRuns)
{
    // The bus listens in a folder of its own, so a thumbnail service already running on the user's
    // session bus takes no part.
    QTemporaryDir busFolder;
    const QString config = busFolder.filePath(QStringLiteral("bus.conf"));
    TestSupport::writeFile(
        config,
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:dir="
            + QFile::encodeName(busFolder.path())
            + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
              "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
              "<allow own=\"*\"/></policy></busconfig>\n");
    QProcess daemon;
    // The daemon prints its address on standard output, which is how the test learns where to
    // connect. Without forking it stays the child process that kill() reaches.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForStarted(20000)) << daemon.errorString().toStdString();
    // Set right after the start, because a failed ASSERT returns early and would otherwise skip
    // the clean-up. The thumbnailer lets go of the connection name before that connection is
    // closed.
    const auto stop = qScopeGuard([&daemon] {
        DesktopThumbnailer::setBusConnectionName({});
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        daemon.kill();
        daemon.waitForFinished(20000);
    });
    // Waits for a whole line, since an address read too early could be cut short.
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 20000));
    const QString address = QString::fromUtf8(daemon.readLine().trimmed());
    // Service and client use separate connections, so the request and the signal really pass
    // through the daemon.
    QDBusConnection serviceBus = QDBusConnection::connectToBus(address, QStringLiteral("service"));
    ASSERT_TRUE(serviceBus.isConnected());
    FakeThumbnailService service(serviceBus);
    // The object is registered before the name, so whoever finds the name can already call it.
    ASSERT_TRUE(
        serviceBus.registerObject(kThumbnailPath, &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceBus.registerService(kThumbnailService));
    ASSERT_TRUE(QDBusConnection::connectToBus(address, QStringLiteral("client")).isConnected());
    DesktopThumbnailer::setBusConnectionName(QStringLiteral("client"));

    // The service answers on this thread while the request waits on another, as in the app.
    QFuture<std::optional<QImage>> made =
        QtConcurrent::run([this] { return ContentThumbnailer::make(archive, 200); });
    // The wait runs this thread's event loop, which serves the slots and the timer. Blocking on
    // the result here would keep the service from ever answering.
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.isFinished(); }, 30000));
    ASSERT_TRUE(made.result());
    EXPECT_EQ(made.result()->size(), QSize(200, 100));
    // One request of three strings shows that the service was asked exactly once; 200 pixels fall
    // in the large size class.
    EXPECT_EQ(service.queued,
              (QStringList{QString::fromLatin1(FreedesktopThumbnailCache::uri(archive)),
                           QStringLiteral("application/zip"), QStringLiteral("large")}));
    EXPECT_FALSE(FreedesktopThumbnailCache::hasFailed(archive));
}

#include "DesktopThumbnailerTests.moc"
