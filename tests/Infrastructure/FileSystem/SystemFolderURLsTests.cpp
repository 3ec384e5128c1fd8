#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Platform/AppFolders.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>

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

TEST_F(SystemFolderURLsTest, ProvidersAreRememberedForTheirNamesAndTheCloudDomainRoot)
{
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_CONFIG_HOME", configHome);
        SystemFolderURLs::cloudStorageProviders();
    });
    EXPECT_TRUE(SystemFolderURLs::cloudStorageProviders().isEmpty());

    const QString cloud = home + QStringLiteral("/Nextcloud");
    const QString team = cloud + QStringLiteral("/Team");
    QDir().mkpath(team);
    TestSupport::writeFile(base + QStringLiteral("/config/Nextcloud/nextcloud.cfg"),
                           "[Accounts]\n0\\url=https://c.example.org\n0\\dav_user=ann\n"
                           "0\\Folders\\1\\localPath="
                               + cloud.toUtf8()
                               + "\n1\\url=https://t.example.org\n1\\dav_user=team\n"
                                 "1\\Folders\\1\\localPath="
                               + team.toUtf8() + "\n");
    EXPECT_EQ(SystemFolderURLs::cloudStorageProviders(), (QList<QUrl>{file(cloud), file(team)}));
    EXPECT_EQ(SystemFolderURLs::displayName(file(cloud + u'/')),
              QStringLiteral("Nextcloud (ann@c.example.org)"));
    EXPECT_EQ(SystemFolderURLs::displayName(file(base + QStringLiteral("/elsewhere/Box"))),
              QStringLiteral("Box"));

    struct Case {
        QString path;
        std::optional<QString> root;
    } cases[] = {
        {cloud + QStringLiteral("/a/b.txt"), cloud},
        {cloud + u'/', cloud},
        {team + QStringLiteral("/x"), team},
        {home + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs/x"), std::nullopt},
        {home + QStringLiteral("/Nextcloudy/x"), std::nullopt},
        {home + QStringLiteral("/NEXTCLOUD/x"), std::nullopt},
        {home + QStringLiteral("/Documents/x"), std::nullopt},
        {cloud + QStringLiteral("/../Documents"), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> root = SystemFolderURLs::cloudDomainRoot(file(c.path));
        ASSERT_EQ(root.has_value(), c.root.has_value()) << c.path.toStdString();
        if (root) {
            EXPECT_EQ(root->toLocalFile(), *c.root) << c.path.toStdString();
        }
    }
}
