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
    EXPECT_EQ(staging.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(AppFolders, RealHomeComesFromThePasswordDatabaseUnlessOverridden)
{
    // The test process runs with HOME pointed elsewhere; the real home does not follow it.
    EXPECT_NE(AppFolders::realHome(), QDir::homePath());
    AppFolders::setRealHomeOverride("/home/someone");
    EXPECT_EQ(AppFolders::realHome(), "/home/someone");
    AppFolders::setRealHomeOverride({});
}
