#include "AppURLBuilder.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/HandOverList.h"
#include "ActionHandOver.h"
#include "Support/ByteNames.h"
#include "Support/DesktopStandIns.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Action = AppURLBuilder::Action;
const QString integration = TestSupport::sourcePath("FileManagerActions/integration");

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QList<QByteArray> bytesOf(const QStringList& paths)
{
    QList<QByteArray> bytes;
    for (const QString& path : paths)
        bytes.append(QFile::encodeName(path));
    return bytes;
}

// The paths the app reads back from a URL, with the app's own parser.
QStringList receivedPaths(const QByteArray& url, std::optional<URLAction::Kind>* kind = nullptr)
{
    const auto action = URLActionHandler::parse(QString::fromLatin1(url));
    if (!action)
        return {QStringLiteral("<unparsed>")};
    if (kind)
        *kind = action->kind;
    QStringList paths;
    for (const QUrl& item : action->urls)
        paths.append(item.toLocalFile());
    return paths;
}

TEST(AppURLBuilder, EncodesEveryPathSoTheAppReadsItBackExactly)
{
    struct Row {
        QStringList paths;
        const char* expected; // nullptr: only the round trip is checked
    };
    const QList<Row> rows{
        {{"/Volumes/Data/Reports", "/Volumes/Data/Plan 2024.txt"},
         "tessaplume://open?paths=/Volumes/Data/Reports&paths=/Volumes/Data/Plan%202024.txt"},
        {{"/tmp/a&paths=/etc"}, "tessaplume://open?paths=/tmp/a%26paths%3D/etc"},
        {{"/tmp/x%2Fy"}, "tessaplume://open?paths=/tmp/x%252Fy"},
        {{"/tmp/a+b#c?d"}, "tessaplume://open?paths=/tmp/a%2Bb%23c%3Fd"},
        {{QString::fromUtf8("/home/zoë/日本")}, "tessaplume://open?paths=/home/zo%C3%AB/%E6%97%A5%E6%9C%AC"},
        {{"/tmp/line\nbreak"}, "tessaplume://open?paths=/tmp/line%0Abreak"},
        {{"/tmp/-rf", "/tmp/-rf"}, "tessaplume://open?paths=/tmp/-rf&paths=/tmp/-rf"},
        {{"/tmp/'quoted' \"double\" $(cmd) `x`;"}, nullptr},
        {{"/a.b_c~d/e-f"}, "tessaplume://open?paths=/a.b_c~d/e-f"},
    };
    for (const Row& row : rows) {
        const auto url = AppURLBuilder::url(Action::open, bytesOf(row.paths));
        ASSERT_TRUE(url);
        if (row.expected) {
            EXPECT_EQ(*url, QByteArray(row.expected));
        }
        EXPECT_EQ(receivedPaths(*url), row.paths) << url->constData();
    }
    std::optional<URLAction::Kind> kind;
    const auto add = AppURLBuilder::url(Action::addBookmark, {"/tmp/a b"});
    ASSERT_TRUE(add);
    EXPECT_EQ(*add, QByteArray("tessaplume://bookmark/add?paths=/tmp/a%20b"));
    EXPECT_EQ(receivedPaths(*add, &kind), QStringList{"/tmp/a b"});
    EXPECT_EQ(kind, URLAction::Kind::addBookmark);
    EXPECT_FALSE(AppURLBuilder::url(Action::open, {}));
}

TEST(ActionHandOver, TargetsAreTheSelectionElseTheFolderElseNothing)
{
    struct Row {
        QStringList arguments;
        QStringList targets;
    };
    const QList<Row> rows{
        {{"open", "--", "/a/", "b", "/c"}, {"/a", "/work/b", "/c"}},
        {{"open", "--target", "/shown/", "--"}, {"/shown"}},
        {{"open", "--target", "/shown", "--", "/picked"}, {"/picked"}},
        {{"add", "--target-uri", "file:///home/z%C3%B6/My%20Files", "--"}, {QString::fromUtf8("/home/zö/My Files")}},
        {{"add", "--target-uri", "sftp://host/x", "--"}, {}},
        {{"add", "--target-uri", "", "--"}, {}},
        {{"open", "--", "-n", "--target"}, {"/work/-n", "/work/--target"}},
        {{"open", "--", "/"}, {"/"}},
    };
    const auto anyFolder = [](const QByteArray&) { return true; };
    for (const Row& row : rows) {
        const auto request = ActionHandOver::parse(bytesOf(row.arguments), "/work");
        ASSERT_TRUE(request) << row.arguments.join(' ').toStdString();
        EXPECT_EQ(ActionHandOver::targetPaths(*request, anyFolder), bytesOf(row.targets))
            << row.arguments.join(' ').toStdString();
    }
    for (const QStringList& bad : QList<QStringList>{{}, {"delete", "/x"}, {"open", "-x"}, {"open", "--target"}})
        EXPECT_FALSE(ActionHandOver::parse(bytesOf(bad), "/work")) << bad.join(' ').toStdString();
    EXPECT_EQ(ActionHandOver::menuTitles(),
              (QStringList{"Open in Tessaplume", "Add to Tessaplume"}));
}

// Runs programs with a recording opener in place of xdg-open, in a private home.
class FileManagerActionsProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        record = dir->filePath("opened.txt");
        opener = dir->filePath("record-opener");
        TestSupport::writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$RECORD_FILE\"\n");
        QFile::setPermissions(opener, QFile::permissions(opener) | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TESSAPLUME_URL_OPENER", opener);
        environment.insert("RECORD_FILE", record);
        environment.insert("HOME", dir->filePath("home"));
        environment.insert("XDG_DATA_HOME", dir->filePath("home/.local/share"));
        environment.insert("XDG_CONFIG_HOME", dir->filePath("home/.config"));
        QDir().mkpath(dir->filePath("home"));
    }

    int run(const QString& program, const QStringList& arguments, const QString& workingDirectory = {},
            const QProcessEnvironment& extra = {})
    {
        QProcess process;
        QProcessEnvironment env = environment;
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workingDirectory.isEmpty() ? dir->path() : workingDirectory);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
        lastError = process.readAllStandardError();
        return process.exitCode();
    }

    // The URLs opened so far, once `count` have arrived.
    QStringList opened(int count)
    {
        QStringList lines;
        static_cast<void>(QTest::qWaitFor([&] {
            lines = readText(record).split('\n', Qt::SkipEmptyParts);
            return lines.size() >= count;
        }, 20000));
        return lines;
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString record;
    QString opener;
    QProcessEnvironment environment;
    QByteArray lastError;
};

TEST_F(FileManagerActionsProcessTest, TheProgramOpensOneURLForTheTargets)
{
    const QString ext = TestSupport::fileManagerActionsPath();
    EXPECT_EQ(run(ext, {"open", "--target", "/nothing-selected", "--"}), 0);
    EXPECT_EQ(opened(1), QStringList{"tessaplume://open?paths=/nothing-selected"});
    EXPECT_EQ(run(ext, {"open", "--"}), 0); // no selection, no folder: nothing opens
    EXPECT_EQ(run(ext, {"add", "--", "/a b/", "rel", "/a b"}), 0);
    const QStringList urls = opened(2);
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls.at(1), QStringLiteral("tessaplume://bookmark/add?paths=/a%20b&paths=") +
                              QString::fromLatin1(AppURLBuilder::percentEncoded(QFile::encodeName(dir->filePath("rel")))) +
                              QStringLiteral("&paths=/a%20b"));
    EXPECT_EQ(run(ext, {"remove", "/x"}), 2);
    EXPECT_EQ(run(ext, {"--menu"}), 0);
}

// Names reach the app byte for byte, "open" takes the folders picked (the files when only files
// are picked), and a selection too long for one
// command-line argument travels in a list file that the app reads back whole.
TEST_F(FileManagerActionsProcessTest, EverySelectedFolderReachesTheAppByteForByte)
{
    const QString ext = TestSupport::fileManagerActionsPath();
    const QByteArray latin1Folder = QFile::encodeName(dir->path()) + "/caf\xE9";
    ASSERT_EQ(::mkdir(latin1Folder.constData(), 0700), 0);
    TestSupport::writeFile(dir->filePath("notes.txt"), "x");
    QDir().mkpath(dir->filePath("plain"));

    // The file manager hands the raw bytes over; QProcess could only pass text.
    QProcessEnvironment raw;
    raw.insert("EXT", ext);
    raw.insert("DIR", dir->path());
    EXPECT_EQ(run("sh", {"-c", R"sh(exec "$EXT" open -- "$DIR/notes.txt" "$(printf '%s/caf\351' "$DIR")" "$DIR/plain")sh"}, {}, raw), 0)
        << lastError.constData();
    QStringList urls = opened(1);
    ASSERT_EQ(urls.size(), 1);
    const auto action = URLActionHandler::parse(urls.at(0));
    ASSERT_TRUE(action) << urls.at(0).toStdString();
    EXPECT_EQ(action->urls, (QList<QUrl>{QUrl::fromLocalFile(FileNameBytes::toText(latin1Folder)),
                                         QUrl::fromLocalFile(dir->filePath("plain"))}));

    // Only files picked: the app opens them, rather than nothing happening.
    EXPECT_EQ(run(ext, {"open", "--target", dir->path(), "--", dir->filePath("notes.txt")}), 0);
    urls = opened(2);
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(receivedPaths(urls.at(1).toLatin1()), QStringList{dir->filePath("notes.txt")});

    // About 1,700 items of ordinary length overflow one argument.
    QStringList picked;
    for (int i = 0; i < 2000; ++i) {
        picked.append(dir->filePath(QStringLiteral("many/folder number %1 with a name of ordinary "
                                                   "length, as photo archives have")
                                        .arg(i, 4, 10, QLatin1Char('0'))));
        QDir().mkpath(picked.last());
    }
    EXPECT_EQ(run(ext, QStringList{"open", "--"} + picked), 0) << lastError.constData();
    urls = opened(3);
    ASSERT_EQ(urls.size(), 3);
    EXPECT_TRUE(urls.at(2).startsWith("tessaplume://open?list=handover-")) << urls.at(2).toStdString();
    URLActionHandler& handler = URLActionHandler::shared();
    handler.takePendingActions();
    handler.handle(urls.at(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler.pendingActions().isEmpty(); }, 20000));
    const URLAction received = handler.takePendingActions().first();
    EXPECT_EQ(received.kind, URLAction::Kind::open);
    ASSERT_EQ(received.urls.size(), picked.size());
    for (qsizetype i = 0; i < picked.size(); ++i)
        EXPECT_EQ(received.urls.at(i).toLocalFile(), picked.at(i));
    // Read once: the list is gone, and the same URL again brings nothing.
    EXPECT_TRUE(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/Tessaplume")
                    .entryList({"handover-*"}).isEmpty());
    ByteNames::removeTree(latin1Folder);
}

TEST(HandOverListTest, OnlyABareNameOfThisUsersRegularFileIsRead)
{
    auto folder = TestSupport::makeScratchDir();
    TestSupport::writeFile(folder->filePath("handover-AbC123"), "tessaplume://open?paths=/a");
    TestSupport::writeFile(folder->filePath("elsewhere"), "secret");
    ASSERT_EQ(::symlink(QFile::encodeName(folder->filePath("elsewhere")).constData(),
                        QFile::encodeName(folder->filePath("handover-Link99")).constData()), 0);
    for (const QString& name : {QStringLiteral("../elsewhere"), QStringLiteral("elsewhere"),
                                QStringLiteral("handover-Link99"), QStringLiteral("handover-"),
                                QStringLiteral("handover-a/b12345")})
        EXPECT_FALSE(HandOverList::take(name, folder->path())) << name.toStdString();
    EXPECT_EQ(HandOverList::take("handover-AbC123", folder->path()),
              QByteArray("tessaplume://open?paths=/a"));
    EXPECT_FALSE(QFile::exists(folder->filePath("handover-AbC123")));
    EXPECT_FALSE(URLActionHandler::listReference("tessaplume://open?list=../../etc/passwd"));
    EXPECT_FALSE(URLActionHandler::listReference("tessaplume://delete?list=handover-AbC123"));
    EXPECT_EQ(URLActionHandler::listReference("tessaplume://bookmark/add?list=handover-AbC123")->kind,
              URLAction::Kind::addBookmark);
}

TEST(FileManagerActionsFiles, IntegrationFilesPassPathsAsSeparateArguments)
{
    const auto validate = [](const QString& path) {
        QProcess validator;
        validator.start("desktop-file-validate", {path});
        EXPECT_TRUE(validator.waitForFinished(30000)) << "desktop-file-validate missing";
        QStringList errors;
        for (const QString& line : QString::fromUtf8(validator.readAllStandardOutput()).split('\n')) {
            // KDE's service menus are of type "Service", whose keys the validator does not know.
            if (line.contains("error") && !line.contains("the type is \"Service\""))
                errors.append(line);
        }
        return errors;
    };
    const QString app = TestSupport::sourcePath("packaging/linux/tessaplume.desktop");
    EXPECT_EQ(validate(app), QStringList());
    EXPECT_TRUE(readText(app).contains(QRegularExpression("^MimeType=.*inode/directory;", QRegularExpression::MultilineOption)));
    const QRegularExpression exec(QStringLiteral("^Exec=tessaplume-file-manager-actions (open|add) (--target %P )?-- %F$"),
                                  QRegularExpression::MultilineOption);
    const QStringList titles = ActionHandOver::menuTitles();
    QString kdeText;
    for (const QString& kind : {QStringLiteral("open"), QStringLiteral("add")}) {
        const QString kde = integration + "/kde/co.quenby.Tessaplume." + kind + ".desktop";
        EXPECT_EQ(validate(kde), QStringList());
        EXPECT_EQ(readText(kde).count(exec), 1) << kind.toStdString();
        kdeText += readText(kde);
    }
    // "Open in Tessaplume" is offered on folders only.
    EXPECT_TRUE(readText(integration + "/kde/co.quenby.Tessaplume.open.desktop")
                    .contains(QRegularExpression("^MimeType=inode/directory;$", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(readText(integration + "/nemo/co.quenby.Tessaplume.open.nemo_action").contains("\nExtensions=dir;\n"));
    const QString thunarOpen = readText(integration + "/thunar/uca-actions.xml").section("</action>", 0, 0);
    EXPECT_TRUE(thunarOpen.contains("<directories/>"));
    EXPECT_FALSE(thunarOpen.contains("-files/>"));
    for (const QString& title : titles) {
        EXPECT_TRUE(kdeText.contains("Name=" + title)) << title.toStdString();
        const QString script = readText(integration + "/nautilus/" + title);
        EXPECT_TRUE(script.contains("-- \"$@\"")) << title.toStdString();
        EXPECT_TRUE(QFileInfo(integration + "/nautilus/" + title).isExecutable());
    }
    for (const QString& kind : {QStringLiteral("open"), QStringLiteral("add")}) {
        const QString nemo = readText(integration + "/nemo/co.quenby.Tessaplume." + kind + ".nemo_action");
        EXPECT_EQ(nemo.count(exec), 1) << kind.toStdString();
        EXPECT_TRUE(nemo.contains("Name=" + titles.at(kind == u"open" ? 0 : 1)));
    }
    const QString thunar = readText(integration + "/thunar/uca-actions.xml");
    EXPECT_EQ(thunar.count(QRegularExpression("<command>tessaplume-file-manager-actions (open|add) -- %F</command>")), 2);
}

// The argument list a desktop entry's Exec line gives for `paths`: quoted words per the
// desktop-entry rules, %F replaced by one argument per path.
QStringList execArguments(const QString& rawLine, const QStringList& paths)
{
    // The key file's own string escape comes off first.
    const QString line = QString(rawLine).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted && c == '\\' && i + 1 < line.size()) {
            word += line.at(++i);
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    QStringList arguments;
    for (const QString& w : words) {
        if (w == u"%F")
            arguments.append(paths);
        else if (w == u"%P")
            arguments.append(QStringLiteral("/shown folder"));
        else
            arguments.append(QString(w).replace("%%", "%"));
    }
    return arguments;
}

TEST_F(FileManagerActionsProcessTest, InstallScriptInstallsOnceKeepsTheUsersFilesAndUninstalls)
{
    const QString script = TestSupport::sourcePath("scripts/install-file-manager-actions.sh");
    const QString home = dir->filePath("home");
    const QString data = home + "/.local/share";
    const QString uca = home + "/.config/Thunar/uca.xml";
    const QByteArray userUca = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
                               "\t<name>Mine</name>\n\t<unique-id>1</unique-id>\n"
                               "\t<command>foo %f</command>\n</action>\n</actions>\n";
    TestSupport::writeFile(uca, userUca);
    const QString ownScript = data + "/nautilus/scripts/Add to Tessaplume";
    TestSupport::writeFile(ownScript, "#!/bin/sh\necho the user's own\n");
    // A program path that needs quoting in every format.
    const QString program = dir->filePath("odd dir $x/tessaplume-file-manager-actions");
    QDir().mkpath(QFileInfo(program).path());
    ASSERT_TRUE(QFile::copy(TestSupport::fileManagerActionsPath(), program));

    ASSERT_EQ(run("sh", {script, program}), 0) << lastError.constData();
    const QStringList installed{data + "/kio/servicemenus/co.quenby.Tessaplume.open.desktop",
                                data + "/nautilus/scripts/Open in Tessaplume",
                                data + "/nemo/actions/co.quenby.Tessaplume.open.nemo_action",
                                data + "/nemo/actions/co.quenby.Tessaplume.add.nemo_action"};
    QMap<QString, QString> contents;
    for (const QString& path : installed) {
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        contents.insert(path, readText(path));
    }
    EXPECT_TRUE(QFileInfo(installed.at(0)).isExecutable());
    EXPECT_EQ(readText(ownScript), QStringLiteral("#!/bin/sh\necho the user's own\n"));
    const QString ucaOnce = readText(uca);
    EXPECT_TRUE(ucaOnce.contains("<name>Mine</name>"));
    EXPECT_EQ(ucaOnce.count("<unique-id>co.quenby.Tessaplume."), 2);

    ASSERT_EQ(run("sh", {script, program}), 0);
    for (const QString& path : installed)
        EXPECT_EQ(readText(path), contents.value(path)) << path.toStdString();
    EXPECT_EQ(readText(uca), ucaOnce);

    // What each file manager would run, with awkward names.
    const QStringList picked{dir->filePath("a folder"), dir->filePath("-n & \"x\" 'y'")};
    for (const QString& folder : picked)
        QDir().mkpath(folder);
    QString kdeExec;
    for (const QString& line : readText(installed.at(0)).split('\n'))
        if (line.startsWith("Exec="))
            kdeExec = line.mid(5);
    const QStringList kdeArguments = execArguments(kdeExec, picked);
    ASSERT_FALSE(kdeArguments.isEmpty());
    EXPECT_EQ(kdeArguments.first(), program);
    EXPECT_EQ(run(kdeArguments.first(), kdeArguments.mid(1)), 0);
    QProcessEnvironment nautilus;
    nautilus.insert("NAUTILUS_SCRIPT_CURRENT_URI", QUrl::fromLocalFile(dir->path()).toString());
    EXPECT_EQ(run("sh", {installed.at(1)}, {}, nautilus), 0);
    QString nemoExec;
    for (const QString& line : readText(installed.at(3)).split('\n'))
        if (line.startsWith("Exec="))
            nemoExec = line.mid(5);
    const QStringList nemoArguments = execArguments(nemoExec, {picked.at(1)});
    EXPECT_EQ(run(nemoArguments.first(), nemoArguments.mid(1)), 0);
    const QStringList urls = opened(3);
    ASSERT_EQ(urls.size(), 3);
    std::optional<URLAction::Kind> kind;
    EXPECT_EQ(receivedPaths(urls.at(0).toLatin1(), &kind), picked);
    EXPECT_EQ(kind, URLAction::Kind::open);
    EXPECT_EQ(receivedPaths(urls.at(1).toLatin1()), QStringList{dir->path()});
    EXPECT_EQ(receivedPaths(urls.at(2).toLatin1(), &kind), QStringList{picked.at(1)});
    EXPECT_EQ(kind, URLAction::Kind::addBookmark);

    ASSERT_EQ(run("sh", {script, "--uninstall"}), 0);
    for (const QString& path : installed)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(ownScript));
    EXPECT_EQ(readText(uca).toUtf8(), userUca);
}

} // namespace

// Every file and folder the installer made in a fresh home goes again with --uninstall, also
// those it made for the helper under its earlier name "tessaplume-finder-ext".
TEST_F(FileManagerActionsProcessTest, UninstallingInAFreshHomeLeavesNothingBehind)
{
    const QString script = TestSupport::sourcePath("scripts/install-file-manager-actions.sh");
    const QString home = dir->filePath("home");
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    const QString earlier = dir->filePath("earlier/tessaplume-finder-ext");
    QDir().mkpath(QFileInfo(earlier).path());
    ASSERT_TRUE(QFile::copy(TestSupport::fileManagerActionsPath(), earlier));
    ASSERT_EQ(run("sh", {script, earlier}), 0) << lastError.constData();
    ASSERT_TRUE(readText(home + "/.local/share/kio/servicemenus/co.quenby.Tessaplume.open.desktop")
                    .contains("/tessaplume-finder-ext\" open"));
    ASSERT_EQ(run("sh", {script, "--uninstall"}), 0) << lastError.constData();
    ASSERT_EQ(run("sh", {script, TestSupport::fileManagerActionsPath()}), 0) << lastError.constData();
    ASSERT_EQ(run("sh", {script, TestSupport::fileManagerActionsPath()}), 0) << lastError.constData();
    EXPECT_TRUE(QFileInfo::exists(home + "/.config/Thunar/uca.xml"));
    ASSERT_EQ(run("sh", {script, "--uninstall"}), 0) << lastError.constData();
    QStringList left;
    for (QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        left << it.next();
    EXPECT_TRUE(left.isEmpty()) << left.join('\n').toStdString();
}

// The app's desktop entry starts the app from GIO's launcher and from xdg-open's generic mode,
// which reads the Exec line's first word without any unquoting.
TEST_F(FileManagerActionsProcessTest, TheDesktopEntryStartsTheAppFromEveryLauncher)
{
    const QString script = TestSupport::sourcePath("scripts/install-desktop-entry.sh");
    const QString app = dir->filePath("bin/tessaplume");
    TestSupport::writeFile(app, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$RECORD_FILE\"\n");
    QFile::setPermissions(app, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(run("sh", {script, app}), 0) << lastError.constData();
    const QString entry = dir->filePath("home/.local/share/applications/co.quenby.Tessaplume.desktop");
    ASSERT_TRUE(QFileInfo::exists(entry));

    EXPECT_EQ(run("gio", {"launch", entry, "/tmp/from-gio"}), 0) << lastError.constData();
    EXPECT_EQ(opened(1), QStringList{"/tmp/from-gio"});

    // A display but no desktop session: xdg-open falls back to its generic mode, which asks
    // the scheme's handler only where there is a display. The machine's own xdg-open, past the
    // test's stand-in: it is the launcher under test, and finds only the test's entries.
    const QString machineXdgOpen = DesktopStandIns::machineProgram("xdg-open");
    ASSERT_FALSE(machineXdgOpen.isEmpty()) << "xdg-utils is not installed";
    QProcess xdgOpen;
    QProcessEnvironment generic = environment;
    for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                                 "XDG_SESSION_DESKTOP", "WAYLAND_DISPLAY", "BROWSER"})
        generic.remove(variable);
    generic.insert("DISPLAY", ":4242");
    xdgOpen.setProcessEnvironment(generic);
    xdgOpen.start(machineXdgOpen, {"tessaplume://open?paths=/tmp/from-xdg-open"});
    ASSERT_TRUE(xdgOpen.waitForFinished(30000));
    EXPECT_EQ(xdgOpen.exitCode(), 0) << xdgOpen.readAllStandardError().constData();
    const QStringList urls = opened(2);
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls.at(1), "tessaplume://open?paths=/tmp/from-xdg-open");

    // A path no launcher could read unquoted is refused, and nothing is written.
    const QString odd = dir->filePath("odd dir/tessaplume");
    QDir().mkpath(QFileInfo(odd).path());
    ASSERT_TRUE(QFile::copy(app, odd));
    QFile::setPermissions(odd, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString before = readText(entry);
    EXPECT_NE(run("sh", {script, odd}), 0);
    EXPECT_EQ(readText(entry), before);
}
