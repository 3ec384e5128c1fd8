#include "Support/TestSupport.h"

#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Uninstaller/ApplicationDeleterScanner.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <iterator>
#include <optional>

namespace {

using Category = ApplicationDeleterCandidate::Category;

class ApplicationDeleterScannerTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> home = TestSupport::makeScratchDir();
    ApplicationDataFolders folders = ApplicationDataFolders::forHome(home->path());
    ApplicationDeleterScanner scanner{folders};

    QString path(const QString& relative) const { return home->filePath(relative); }
    void file(const QString& relative, qsizetype bytes = 10)
    {
        TestSupport::writeFile(path(relative), QByteArray(bytes, 'x'));
    }
    void folder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(path(relative))); }

    QUrl desktopEntry(const QString& id, const QString& body)
    {
        file(".local/share/applications/" + id + ".desktop");
        QFile entry(path(".local/share/applications/" + id + ".desktop"));
        EXPECT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(body.toUtf8());
        return QUrl::fromLocalFile(entry.fileName());
    }

    QList<std::pair<QString, Category>> scan(const QUrl& app)
    {
        QList<std::pair<QString, Category>> found;
        for (const ApplicationDeleterCandidate& candidate : scanner.scan(app).result()) {
            EXPECT_EQ(candidate.id, candidate.url);
            found.append({QDir(home->path()).relativeFilePath(candidate.url.toLocalFile()),
                          candidate.category});
        }
        return found;
    }
};

} // namespace

TEST_F(ApplicationDeleterScannerTest, FindsLeftoversByIdAndNamesOrderedByKindThenSize)
{
    const QUrl app = desktopEntry("com.example.Tool", "[Desktop Entry]\nName=Example Tool\n"
                                                      "Exec=/usr/bin/extool --open %U\n"
                                                      "[Desktop Action New]\nName=Other\n");
    file(".config/com.example.Tool.conf"); // id followed by a dot
    file(".config/extool/settings.ini");   // the program's name
    file(".config/example tool");          // the name, ignoring case
    file(".config/extools");               // only a longer name: not matched
    file(".config/.extool");               // hidden: not matched
    file(".cache/extool/small", 4096);
    file(".cache/com.example.Tool/big", 3 * 4096);
    file(".local/state/extool.log");
    folder(".var/app/com.example.Tool/data");
    file(".config/autostart/extool.desktop");
    file(".config/autostart/extool.DESKTOP"); // extension compared with case
    file(".config/autostart/extool.agent.desktop");
    file(".local/share/extool/db");

    const QList<std::pair<QString, Category>> expected{
        {".local/share/applications/com.example.Tool.desktop", Category::application},
        {".config/com.example.Tool.conf", Category::preferences},
        {".config/example tool", Category::preferences},
        {".config/extool", Category::preferences},
        {".local/share/extool", Category::applicationSupport},
        {".var/app/com.example.Tool", Category::container},
        {".cache/com.example.Tool", Category::caches},
        {".cache/extool", Category::caches},
        {".local/state/extool.log", Category::logs},
        {".config/autostart/extool.desktop", Category::launchAgent},
    };
    EXPECT_EQ(scan(app), expected);
}

TEST_F(ApplicationDeleterScannerTest, OnlyApplicationsAreScanned)
{
    file("notes.zip");
    file("README");
    EXPECT_TRUE(scan(QUrl::fromLocalFile(path("notes.zip"))).isEmpty());
    EXPECT_TRUE(scan(QUrl::fromLocalFile(path("README"))).isEmpty());

    // A folder named like a Mac bundle is no application here.
    folder("Apps/Example Tool.APP/Contents");
    EXPECT_TRUE(scan(QUrl::fromLocalFile(path("Apps/Example Tool.APP"))).isEmpty());

    // An AppImage has no id: its names are looked for, and no sandbox folder.
    file("Apps/Example-2.1-x86_64.AppImage");
    folder(".var/app/Example");
    file(".cache/Example/x");
    const QList<std::pair<QString, Category>> image{
        {"Apps/Example-2.1-x86_64.AppImage", Category::application},
        {".cache/Example", Category::caches}};
    EXPECT_EQ(scan(QUrl::fromLocalFile(path("Apps/Example-2.1-x86_64.AppImage"))), image);
}

TEST_F(ApplicationDeleterScannerTest, IdMatchesStartCheckedNamesNotAndLinksStayLinks)
{
    const QUrl app = desktopEntry("org.example.Viewer",
                                  "[Desktop Entry]\nName=Vi\nExec=viewer %f\n"
                                  "StartupWMClass=ViewerWindow\n");
    file(".config/org.example.Viewer/settings");
    file(".cache/viewer/x");
    file(".local/state/ViewerWindow.log");
    file(".config/vi/other"); // a name shorter than 3 characters matches nothing
    file(".config/org/other"); // nor does a bare top label
    file("elsewhere/target");
    ASSERT_TRUE(QFile::link(path("elsewhere"), path(".local/share/viewer")));

    struct Expected {
        QString path;
        bool checked;
    };
    const QList<Expected> expected{
        {".local/share/applications/org.example.Viewer.desktop", true},
        {".config/org.example.Viewer", true},
        {".local/share/viewer", false},
        {".cache/viewer", false},
        {".local/state/ViewerWindow.log", false},
    };
    const QList<ApplicationDeleterCandidate> found = scanner.scan(app).result();
    ASSERT_EQ(found.size(), expected.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_EQ(QDir(home->path()).relativeFilePath(found[i].url.toLocalFile()),
                  expected[i].path);
        EXPECT_EQ(found[i].startsChecked, expected[i].checked) << expected[i].path.toStdString();
    }
    // The link is offered itself: nothing behind it is counted or offered.
    EXPECT_EQ(found[2].sizeBytes, 0);
}

TEST_F(ApplicationDeleterScannerTest, HostileIdsNeverBecomePaths)
{
    struct Case {
        std::optional<QString> id;
        QStringList needles;
    };
    const Case cases[] = {
        {QStringLiteral(".."), {"Tool"}},
        {QStringLiteral("."), {"Tool"}},
        {QStringLiteral("a/../../x"), {"Tool"}},
        {QString::fromUtf8("a\0b", 3), {"Tool"}},
        {QString(), {"Tool"}},
        {QStringLiteral("org.example.Tool"), {"org.example.Tool", "Tool"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationDeleterScanner::makeNeedles(c.id, {"Tool", "To", "org", ""}),
                  c.needles);

    // A desktop entry whose file name is ".." never reaches the sandbox folder's parent.
    folder(".var/app");
    file(".var/secret");
    const QUrl app = desktopEntry("..", "[Desktop Entry]\nName=Tool\n");
    for (const auto& [found, category] : scan(app))
        EXPECT_NE(category, Category::container) << found.toStdString();
}

TEST_F(ApplicationDeleterScannerTest, NeedlesAndMatchingRules)
{
    EXPECT_EQ(ApplicationDeleterScanner::makeNeedles(QStringLiteral("com.example.Tool"),
                                                     {"Example", "Example", ""}),
              QStringList({"com.example.Tool", "Example"}));
    const QStringList needles{"com.example.Tool", "Example"};
    const struct {
        const char* name;
        std::optional<QString> extension;
        bool matches;
    } cases[] = {
        {"com.example.Tool.savedState", {}, true},
        {"EXAMPLE", {}, true},
        {"Example.log", {}, true},
        {"Examples", {}, false},
        {"com.example.Toolbox", {}, false},
        {"com.example.Tool.desktop", QStringLiteral("desktop"), true},
        {"EXAMPLE.desktop", QStringLiteral("desktop"), true},
        {"com.example.Tool.agent.desktop", QStringLiteral("desktop"), false},
        {"com.example.Tool.DESKTOP", QStringLiteral("desktop"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationDeleterScanner::childMatches(c.name, needles, c.extension), c.matches)
            << c.name;
}

TEST_F(ApplicationDeleterScannerTest, SizesAreAllocatedBytesAndStopWhenCancelled)
{
    file("tree/a", 5000);
    file("tree/sub/b", 100);
    const qint64 size = ApplicationDeleterScanner::directorySize(path("tree"), nullptr);
    EXPECT_GE(size, 5100);
    EXPECT_EQ(size % 512, 0);
    EXPECT_EQ(ApplicationDeleterScanner::directorySize(path("missing"), nullptr), 0);

    for (int i = 0; i < 2100; ++i)
        file(QStringLiteral("many/%1").arg(i), 1);
    auto cancelled = std::make_shared<TransferCancellation>();
    cancelled->setFlag(true);
    const qint64 partial = ApplicationDeleterScanner::directorySize(path("many"), cancelled);
    const qint64 full = ApplicationDeleterScanner::directorySize(path("many"), nullptr);
    EXPECT_LT(partial, full);
}

TEST_F(ApplicationDeleterScannerTest, TheDesktopsOwnFoldersAreNeverLeftovers)
{
    for (const char* standard :
         {".local/share/fonts/a.ttf", ".local/share/icons/hicolor/x", ".local/share/themes/t",
          ".local/share/mime/packages/p.xml", ".local/share/desktop-directories/d",
          ".local/share/recently-used.xbel", ".config/autostart/other.desktop",
          ".config/user-dirs.dirs", ".config/mimeapps.list", ".cache/thumbnails/normal/x"})
        file(QString::fromLatin1(standard));
    // Launchers named after those folders, or whose only names are, find nothing.
    const struct {
        const char* id;
        const char* body;
    } cases[] = {
        {"fonts", "[Desktop Entry]\nName=Fonts\nExec=fonts\n"},
        {"applications", "[Desktop Entry]\nName=Applications\n"},
        {"icons", "[Desktop Entry]\nName=Icons\nStartupWMClass=themes\n"},
        {"autostart", "[Desktop Entry]\nName=mime\nExec=env A=1 /usr/bin/python3 x.py\n"},
        {"recently-used", "[Desktop Entry]\nName=user-dirs\nExec=mimeapps\n"},
        {"tn", "[Desktop Entry]\nName=thumbnails\n"},
    };
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        const QList<std::pair<QString, Category>> found = scan(desktopEntry(id, c.body));
        const QList<std::pair<QString, Category>> onlyItself{
            {".local/share/applications/" + id + ".desktop", Category::application}};
        EXPECT_EQ(found, onlyItself) << c.id;
    }
}

TEST_F(ApplicationDeleterScannerTest, AnAppImageComesWithItsLauncherAndGoesByItsName)
{
    file("Apps/Example-2.1-x86_64.AppImage");
    const QString launcher = ".local/share/applications/appimagekit_0a1b-Example.desktop";
    TestSupport::writeFile(path(launcher),
                           "[Desktop Entry]\nName=Example Studio\nName[en]=Example Studio\n"
                           "Exec=\""
                               + path("Apps/Example-2.1-x86_64.AppImage").toUtf8()
                               + "\" %U\nStartupWMClass=exstudio\n");
    // Another AppImage's launcher is not this one's.
    TestSupport::writeFile(
        path(".local/share/applications/other.desktop"),
        "[Desktop Entry]\nName=Other\nExec=" + path("Apps/Other.AppImage").toUtf8() + "\n");
    file(".config/exstudio/rc");

    const QList<ApplicationDeleterCandidate> found =
        scanner.scan(QUrl::fromLocalFile(path("Apps/Example-2.1-x86_64.AppImage"))).result();
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].name, "Example Studio");
    EXPECT_EQ(found[1].url, QUrl::fromLocalFile(path(launcher)));
    EXPECT_EQ(found[1].category, Category::application);
    EXPECT_TRUE(found[1].startsChecked);
    EXPECT_EQ(found[1].name, "Example Studio");
    EXPECT_EQ(found[2].url, QUrl::fromLocalFile(path(".config/exstudio")));

    // A launcher goes by its Name too.
    const QList<ApplicationDeleterCandidate> entry =
        scanner.scan(desktopEntry("org.example.Pad", "[Desktop Entry]\nName=Scratch Pad\n"))
            .result();
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_EQ(entry.first().name, "Scratch Pad");
}

TEST(ApplicationDeleterScannerLaunchers, OnlyTheUsersOwnProgramsComeWithTheirSettings)
{
    // A home beside stand-ins of the system's launchers and programs, and the settings of a
    // program called "code" that every launcher below names.
    const auto root = TestSupport::makeScratchDir();
    const QString home = root->filePath("home");
    ApplicationDataFolders folders = ApplicationDataFolders::forHome(home);
    folders.systemData = {root->filePath("usr/share")};
    const auto write = [&](const QString& relative, const QByteArray& body = {}) {
        TestSupport::writeFile(root->filePath(relative), body);
    };
    const auto runs = [&](const QString& program) {
        return "[Desktop Entry]\nType=Application\nName=Code\nExec=" + root->filePath(program).toUtf8()
               + " %F\n";
    };
    write("usr/bin/code");
    write("home/.local/bin/code");
    write("home/Apps/code.AppImage");
    write("usr/share/applications/code.desktop", runs("usr/bin/code"));
    write("home/.local/share/flatpak/exports/share/applications/com.visualstudio.code.desktop",
          runs("usr/bin/code"));
    write("home/.config/code/settings.json");
    write("home/.cache/code/index");
    const QString apps = "home/.local/share/applications/";
    write(apps + "mine.desktop", runs("home/.local/bin/code"));
    write(apps + "image.desktop", runs("home/Apps/code.AppImage"));
    write(apps + "code.desktop", runs("usr/bin/code"));
    write(apps + "com.visualstudio.code.desktop", runs("home/.local/bin/code"));
    ASSERT_TRUE(QFile::link(root->filePath("usr/share/applications/code.desktop"),
                            root->filePath(apps + "linked.desktop")));

    ApplicationDeleterScanner scanner(folders);
    struct Case {
        QString launcher;
        QStringList offered; // relative to the home, ticked ones marked with "*"
    };
    const Case cases[] = {
        {apps + "mine.desktop",
         {"*.local/share/applications/mine.desktop", ".config/code", ".cache/code"}},
        {apps + "image.desktop",
         {"*.local/share/applications/image.desktop", ".config/code", ".cache/code"}},
        {"home/Apps/code.AppImage",
         {"*Apps/code.AppImage", "*.local/share/applications/image.desktop", ".config/code",
          ".cache/code"}},
        {apps + "code.desktop", {"*.local/share/applications/code.desktop"}},
        {apps + "com.visualstudio.code.desktop",
         {"*.local/share/applications/com.visualstudio.code.desktop"}},
        {apps + "linked.desktop", {}},
    };
    for (const Case& c : cases) {
        QStringList offered;
        for (const ApplicationDeleterCandidate& candidate :
             scanner.scan(QUrl::fromLocalFile(root->filePath(c.launcher))).result())
            offered << QString(candidate.startsChecked ? "*" : "")
                           + QDir(home).relativeFilePath(candidate.url.toLocalFile());
        EXPECT_EQ(offered, c.offered) << c.launcher.toStdString();
    }
}

TEST(ApplicationDataFolders, TheHomeIsTheOneTheAppUsesEverywhere)
{
    // $HOME elsewhere than the password database says, and no XDG folders of the user's.
    const auto other = TestSupport::makeScratchDir();
    const char* variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                               "XDG_STATE_HOME"};
    QList<std::optional<QByteArray>> saved;
    for (const char* variable : variables)
        saved << (qEnvironmentVariableIsSet(variable)
                      ? std::optional<QByteArray>(qgetenv(variable))
                      : std::nullopt);
    for (const char* variable : variables)
        qunsetenv(variable);
    qputenv("HOME", QFile::encodeName(other->path()));

    const ApplicationDataFolders folders = ApplicationDataFolders::current();
    const QString home = AppFolders::realHome();

    for (int i = 0; i < int(std::size(variables)); ++i) {
        if (saved[i])
            qputenv(variables[i], *saved[i]);
        else
            qunsetenv(variables[i]);
    }
    EXPECT_EQ(home, other->path());
    ApplicationDataFolders expected = ApplicationDataFolders::forHome(other->path());
    expected.systemData = folders.systemData; // from XDG_DATA_DIRS, whatever it says
    EXPECT_EQ(folders, expected);
    EXPECT_EQ(folders.applications(), other->filePath(".local/share/applications"));
}
