/*
 * Sets XDG variables and writes a user-dirs.dirs file into a scratch config folder, then compares
 * the paths XdgFolders returns. Both tests redirect XDG_CONFIG_HOME before the first lookup, so
 * the user's own folder file has no say. Defaults are expected under the home folder that
 * SystemFolderURLs reports. The environment belongs to the whole process, which is why values are
 * saved at the start and written again at the end.
 */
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
    // The scratch config folder holds no user-dirs.dirs yet, so the default name is expected.
    EXPECT_EQ(XdgFolders::videos(), home + "/Videos");

    struct Case {
        const char* line;
        QString expected;
    };
    // In order: $HOME expands to the home folder, a trailing slash is dropped, a bare "$HOME/"
    // counts as no choice and gives the default, and a line for another folder leaves videos
    // alone.
    const Case cases[] = {
        {"XDG_VIDEOS_DIR=\"$HOME/Filme\"", home + "/Filme"},
        {"XDG_VIDEOS_DIR=\"/srv/media/clips/\"", QStringLiteral("/srv/media/clips")},
        {"XDG_VIDEOS_DIR=\"$HOME/\"", home + "/Videos"},
        {"XDG_MUSIC_DIR=\"$HOME/Musik\"", home + "/Videos"},
    };
    for (const Case& c : cases) {
        // The file is replaced between lookups in one process, so an answer remembered from the
        // previous case would fail.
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

TEST(XdgFolders, UserFoldersGoByTheNamesTheDesktopGaveThem)
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedPictures = qgetenv("XDG_PICTURES_DIR");
    const auto dir = TestSupport::makeScratchDir();
    const QString home = SystemFolderURLs::realHomePath();
    qputenv("XDG_CONFIG_HOME", dir->filePath("config").toUtf8());
    TestSupport::writeFile(dir->filePath("config/user-dirs.dirs"),
                           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                           "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n"
                           "XDG_MUSIC_DIR=\"$HOME\"\n");
    // A variable of the environment counts where the file says nothing.
    qputenv("XDG_PICTURES_DIR", (home + "/Bilder").toUtf8());
    using F = XdgFolders::UserFolder;
    // Videos appears neither in the file nor among the variables set here, so it shows the plain
    // default.
    const struct {
        F folder;
        QString expected;
    } cases[] = {
        {F::desktop, home + "/Schreibtisch"},
        {F::documents, home + "/Dokumente"},
        {F::downloads, "/srv/downloads"},
        {F::music, home + "/Music"}, // switched off: the default
        {F::pictures, home + "/Bilder"},
        {F::videos, home + "/Videos"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdgFolders::userFolder(c.folder), c.expected) << int(c.folder);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    // qgetenv gives a null array for an unset variable; writing that back would leave it set but
    // empty, so it is removed instead.
    if (savedPictures.isNull())
        qunsetenv("XDG_PICTURES_DIR");
    else
        qputenv("XDG_PICTURES_DIR", savedPictures);
}
