#include "Support/TestSupport.h"

#include "Infrastructure/Uninstaller/ApplicationDeleterScanner.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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

    // A bundle folder has no id: only its name is looked for, and no sandbox folder.
    folder("Apps/Example Tool.APP/Contents");
    folder(".var/app/Example Tool");
    file(".cache/Example Tool/x");
    const QList<std::pair<QString, Category>> bundle{
        {"Apps/Example Tool.APP", Category::application},
        {".cache/Example Tool", Category::caches}};
    EXPECT_EQ(scan(QUrl::fromLocalFile(path("Apps/Example Tool.APP"))), bundle);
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
