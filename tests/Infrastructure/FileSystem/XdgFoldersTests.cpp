#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/FileSystem/XdgFolders.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

TEST(XdgFolders, FreedesktopPlacesFollowTheVariablesAndTheUsersFolderNames)
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const auto dir = TestSupport::makeScratchDir();
    const QString home = SystemFolderURLs::realHomePath();
    qputenv("XDG_CONFIG_HOME", dir->filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", dir->filePath("data").toUtf8());

    EXPECT_EQ(XdgFolders::userApplications(), dir->filePath("data/applications"));
    EXPECT_EQ(XdgFolders::systemApplications(), QStringLiteral("/usr/share/applications"));
    EXPECT_EQ(XdgFolders::config(), dir->filePath("config"));
    EXPECT_EQ(XdgFolders::videos(), home + "/Videos");

    struct Case {
        const char* line;
        QString expected;
    };
    const Case cases[] = {
        {"XDG_VIDEOS_DIR=\"$HOME/Filme\"", home + "/Filme"},
        {"XDG_VIDEOS_DIR=\"/srv/media/clips/\"", QStringLiteral("/srv/media/clips")},
        {"XDG_VIDEOS_DIR=\"$HOME/\"", home + "/Videos"},
        {"XDG_MUSIC_DIR=\"$HOME/Musik\"", home + "/Videos"},
    };
    for (const Case& c : cases) {
        TestSupport::writeFile(dir->filePath("config/user-dirs.dirs"),
                               QByteArray("# written by xdg-user-dirs-update\n") + c.line + '\n');
        EXPECT_EQ(XdgFolders::videos(), c.expected) << c.line;
    }

    // A relative variable is ignored, as the XDG base directory rules say.
    qputenv("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(XdgFolders::userApplications(), home + "/.local/share/applications");
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_DATA_HOME", savedData);
}
