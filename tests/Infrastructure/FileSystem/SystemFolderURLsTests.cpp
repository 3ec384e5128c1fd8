#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Platform/AppFolders.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

class SystemFolderURLsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        base = QDir(scratch->path()).canonicalPath();
        home = base + QStringLiteral("/Users/ann");
        QDir().mkpath(home);
        AppFolders::setRealHomeOverride(home);
    }
    void TearDown() override { AppFolders::setRealHomeOverride({}); }

    static QUrl file(const QString& path) { return QUrl::fromLocalFile(path); }

    std::unique_ptr<QTemporaryDir> scratch;
    QString base;
    QString home;
};

} // namespace

TEST_F(SystemFolderURLsTest, HomeScopeIgnoresCaseFollowsLinksAndRespectsNameBoundaries)
{
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(base + QStringLiteral("/Users/anna"));
    QDir().mkpath(base + QStringLiteral("/elsewhere"));
    ASSERT_TRUE(
        QFile::link(home + QStringLiteral("/Documents"), base + QStringLiteral("/elsewhere/docs")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/elsewhere"), home + QStringLiteral("/out")));

    struct Case {
        QString path;
        bool within;
    } cases[] = {
        {home, true},
        {home + u'/', true},
        {base + QStringLiteral("/Users/ANN"), true},
        {home + QStringLiteral("/Documents/not yet created/x.txt"), true},
        {base + QStringLiteral("/Users/anna"), false},
        {base + QStringLiteral("/Users"), false},
        {base + QStringLiteral("/elsewhere/docs/report.pdf"), true},
        {home + QStringLiteral("/out"), false},
        {home + QStringLiteral("/Documents/../../anna"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemFolderURLs::isWithinHomeScope(file(c.path)), c.within)
            << c.path.toStdString();
    EXPECT_FALSE(SystemFolderURLs::isWithinHomeScope(QUrl(QStringLiteral("https://example.org"))));
}

TEST_F(SystemFolderURLsTest, CloudDomainRootIsTheProviderFolderOrTheWholeContainer)
{
    const QString cloud = home + QStringLiteral("/Library/CloudStorage");
    const QString mobile = home + QStringLiteral("/Library/Mobile Documents");
    struct Case {
        QString path;
        std::optional<QString> root;
    } cases[] = {
        {cloud + QStringLiteral("/Dropbox/a/b.txt"), cloud + QStringLiteral("/Dropbox")},
        {cloud + QStringLiteral("/GoogleDrive-me@x.org/"),
         cloud + QStringLiteral("/GoogleDrive-me@x.org")},
        {cloud, cloud},
        {cloud + u'/', cloud},
        {mobile + QStringLiteral("/com~apple~CloudDocs/x/y"), mobile},
        {mobile + QStringLiteral("/iCloud~com~some~app/Documents"), mobile},
        {mobile, mobile},
        {home + QStringLiteral("/Library/CloudStorageOld/x"), std::nullopt},
        {home + QStringLiteral("/Documents/x"), std::nullopt},
        {home + QStringLiteral("/Library/CLOUDSTORAGE/Dropbox"), std::nullopt},
        {cloud + QStringLiteral("/Dropbox/../../Documents"), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> root = SystemFolderURLs::cloudDomainRoot(file(c.path));
        ASSERT_EQ(root.has_value(), c.root.has_value()) << c.path.toStdString();
        if (root) {
            EXPECT_EQ(root->toLocalFile(), *c.root) << c.path.toStdString();
        }
    }
}

TEST_F(SystemFolderURLsTest, ProvidersAreVisibleChildrenInNameOrderWithDisplayNames)
{
    EXPECT_TRUE(SystemFolderURLs::cloudStorageProviders().isEmpty());

    const QString cloud = home + QStringLiteral("/Library/CloudStorage");
    for (const char* name : {"OneDrive-Work", "Box-", "GoogleDrive-me@x.org", "Dropbox", ".hidden"})
        QDir().mkpath(cloud + u'/' + QLatin1String(name));

    QStringList names;
    for (const QUrl& url : SystemFolderURLs::cloudStorageProviders())
        names << SystemFolderURLs::displayName(url);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Box"), QStringLiteral("Dropbox"),
                                  QStringLiteral("Google Drive (me@x.org)"),
                                  QStringLiteral("OneDrive (Work)")}));

    EXPECT_EQ(SystemFolderURLs::displayName(file(cloud + QStringLiteral("/iCloudDrive-a-b"))),
              QStringLiteral("iCloud Drive (a-b)"));
    EXPECT_EQ(SystemFolderURLs::providerParts(QStringLiteral("Box-")),
              std::make_pair(QStringLiteral("Box"), std::optional<QString>(QString())));
    EXPECT_EQ(SystemFolderURLs::providerParts(QStringLiteral("Dropbox")).second, std::nullopt);
}
