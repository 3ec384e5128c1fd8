#include "Support/TestSupport.h"

#include "Infrastructure/Uninstaller/ApplicationOrigin.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Kind = ApplicationOrigin::Kind;

const QByteArray launcher = "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n";

} // namespace

TEST(ApplicationOrigin, OnlyTheUsersOwnLaunchersAndAppImagesAreRemovable)
{
    const auto home = TestSupport::makeScratchDir();
    ApplicationDataFolders folders = ApplicationDataFolders::forHome(home->path());
    folders.systemData = {home->filePath("usr/share")};
    const auto write = [&](const QString& relative, const QByteArray& body = launcher) {
        TestSupport::writeFile(home->filePath(relative), body);
    };
    write(".local/share/applications/tool.desktop");
    write(".local/share/applications/wine/Programs/game.desktop");
    write("Desktop/shortcut.desktop");
    write("src/data/template.desktop");
    write("Downloads/tool.desktop");
    write("usr/share/applications/gedit.desktop");
    write(".local/share/flatpak/exports/share/applications/org.gnome.Maps.desktop");
    write("usr/share/applications/org.example.Chat.desktop",
          launcher + "X-Flatpak=org.example.Chat\n");
    write("usr/share/applications/odd.desktop", launcher + "X-Flatpak=x; rm -rf ~\n");
    write(".local/share/applications/copied.desktop", launcher + "X-Flatpak=org.example.Chat\n");
    write("Apps/Tool-1.2-x86_64.AppImage");
    write("Apps/viewer.appimage");
    write("Apps/notes.txt");
    ASSERT_TRUE(QDir().mkpath(home->filePath("Apps/Folder.desktop")));
    ASSERT_TRUE(QFile::link(home->filePath("usr/share/applications/gedit.desktop"),
                            home->filePath(".local/share/applications/gedit.desktop")));

    struct Case {
        const char* path;
        Kind kind;
        const char* flatpakID;
    };
    const Case cases[] = {
        {".local/share/applications/tool.desktop", Kind::userLauncher, ""},
        {".local/share/applications/wine/Programs/game.desktop", Kind::userLauncher, ""},
        {"Desktop/shortcut.desktop", Kind::none, ""},
        {"src/data/template.desktop", Kind::none, ""},
        {"Downloads/tool.desktop", Kind::none, ""},
        {"usr/share/applications/gedit.desktop", Kind::systemLauncher, ""},
        // A link in the user's folder to a launcher of the system's is the system's.
        {".local/share/applications/gedit.desktop", Kind::systemLauncher, ""},
        {".local/share/flatpak/exports/share/applications/org.gnome.Maps.desktop",
         Kind::flatpakLauncher, "org.gnome.Maps"},
        {"usr/share/applications/org.example.Chat.desktop", Kind::flatpakLauncher,
         "org.example.Chat"},
        {"usr/share/applications/odd.desktop", Kind::flatpakLauncher, ""},
        {".local/share/applications/copied.desktop", Kind::flatpakLauncher, "org.example.Chat"},
        {"Apps/Tool-1.2-x86_64.AppImage", Kind::appImage, ""},
        {"Apps/viewer.appimage", Kind::appImage, ""},
        {"Apps/notes.txt", Kind::none, ""},
        {"Apps/Folder.desktop", Kind::none, ""},
        {"Apps/missing.AppImage", Kind::none, ""},
    };
    for (const Case& c : cases) {
        const QString path = home->filePath(QString::fromLatin1(c.path));
        const ApplicationOrigin origin = ApplicationOrigin::of(path, folders);
        EXPECT_EQ(origin.kind, c.kind) << c.path;
        EXPECT_EQ(origin.flatpakID, QString::fromLatin1(c.flatpakID)) << c.path;
        EXPECT_EQ(ApplicationOrigin::isApplication(path, folders), c.kind != Kind::none) << c.path;
        EXPECT_EQ(origin.isRemovable(), c.kind == Kind::userLauncher || c.kind == Kind::appImage)
            << c.path;
    }
    EXPECT_EQ(
        ApplicationOrigin::of(home->filePath("usr/share/applications/gedit.desktop"), folders).name,
        "Tool");

    // Someone else's files in the user's places are not the user's to remove.
    if (::getuid() == 0) {
        for (const char* path :
             {".local/share/applications/tool.desktop", "Apps/Tool-1.2-x86_64.AppImage"}) {
            const QByteArray local = QFile::encodeName(home->filePath(QString::fromLatin1(path)));
            ASSERT_EQ(::chown(local.constData(), 65534, 65534), 0);
            EXPECT_EQ(ApplicationOrigin::of(QFile::decodeName(local), folders).kind, Kind::none)
                << path;
        }
    }
}
