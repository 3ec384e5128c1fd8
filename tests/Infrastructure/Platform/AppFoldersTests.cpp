/*
 * Checks where the application's folders lie and that asking for one leaves it existing on disk.
 * The home folder they depend on comes from HOME, from a fallback when HOME is unusable, or from
 * an override.
 */
#include "Infrastructure/Platform/AppFolders.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(AppFolders, FoldersLieInTheUsersOwnAreasAndExist)
{
    const QString home = QDir::homePath();
    EXPECT_EQ(AppFolders::applicationSupport(), home + "/.local/share/Tessaplume");
    EXPECT_EQ(AppFolders::logs(), home + "/.local/state/Tessaplume/Logs");
    EXPECT_TRUE(QFileInfo(AppFolders::applicationSupport()).isDir());
    EXPECT_TRUE(QFileInfo(AppFolders::logs()).isDir());
    const QFileInfo staging(AppFolders::privateTemporary());
    EXPECT_TRUE(staging.isDir());
    // Masking leaves just the two read bits, so group and others must both lack read access.
    EXPECT_EQ(staging.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(AppFolders, HomeFollowsTheEnvironmentThenThePasswordDatabaseUnlessOverridden)
{
    // As the XDG folders and the desktop's other programs do.
    const QByteArray saved = qgetenv("HOME");
    EXPECT_EQ(AppFolders::realHome(), QDir::cleanPath(qEnvironmentVariable("HOME")));
    for (const char* unusable : {"", "relative/home"}) {
        qputenv("HOME", unusable);
        EXPECT_TRUE(QDir::isAbsolutePath(AppFolders::realHome())) << unusable;
    }
    // The environment belongs to the whole process; without this, later tests would run with a
    // relative HOME.
    qputenv("HOME", saved);
    AppFolders::setRealHomeOverride("/home/someone");
    EXPECT_EQ(AppFolders::realHome(), "/home/someone");
    AppFolders::setRealHomeOverride({});
}
