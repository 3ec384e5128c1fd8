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
    // The home lies beside stand-ins of the system's folders and programs.
    const auto root = TestSupport::makeScratchDir();
    ApplicationDataFolders folders = ApplicationDataFolders::forHome(root->filePath("home"));
    folders.systemData = {root->filePath("usr/share")};
    const auto write = [&](const QString& relative, const QByteArray& body = launcher) {
        TestSupport::writeFile(root->filePath(relative), body);
    };
    const auto runs = [&](const char* program) {
        return launcher + "Exec=" + root->filePath(QString::fromLatin1(program)).toUtf8() + " %U\n";
    };
    write("usr/bin/code");
    write("home/.local/bin/tool");
    write("home/.local/share/applications/tool.desktop");
    write("home/.local/share/applications/mine.desktop", runs("home/.local/bin/tool"));
    write("home/.local/share/applications/wine/Programs/game.desktop");
    write("home/Desktop/shortcut.desktop");
    write("home/src/data/template.desktop");
    write("home/Downloads/tool.desktop");
    write("usr/share/applications/gedit.desktop");
    write("usr/share/applications/code.desktop", runs("usr/bin/code"));
    // Menu editors copy a launcher under its own file name; Exec still names the user's program.
    write("home/.local/share/applications/code.desktop", runs("home/.local/bin/tool"));
    write("home/.local/share/applications/installed.desktop", runs("usr/bin/code"));
    write("home/.local/share/flatpak/exports/share/applications/org.gnome.Maps.desktop");
    write("home/.local/share/applications/org.gnome.Maps.desktop");
    write("usr/share/applications/org.example.Chat.desktop",
          launcher + "X-Flatpak=org.example.Chat\n");
    write("usr/share/applications/odd.desktop", launcher + "X-Flatpak=x; rm -rf ~\n");
    write("home/.local/share/applications/copied.desktop",
          launcher + "X-Flatpak=org.example.Chat\n");
    write("home/Apps/Tool-1.2-x86_64.AppImage");
    write("home/.local/share/applications/appimage.desktop",
          runs("home/Apps/Tool-1.2-x86_64.AppImage"));
    write("home/Apps/viewer.appimage");
    write("home/Apps/notes.txt");
    ASSERT_TRUE(QDir().mkpath(root->filePath("home/Apps/Folder.desktop")));
    ASSERT_TRUE(QFile::link(root->filePath("usr/share/applications/gedit.desktop"),
                            root->filePath("home/.local/share/applications/gedit.desktop")));

    struct Case {
        const char* path;
        Kind kind;
        const char* flatpakID;
    };
    const Case cases[] = {
        // The user's own: its program is installed nowhere, lies in the home, or is an AppImage.
        {"home/.local/share/applications/tool.desktop", Kind::userLauncher, ""},
        {"home/.local/share/applications/mine.desktop", Kind::userLauncher, ""},
        {"home/.local/share/applications/wine/Programs/game.desktop", Kind::userLauncher, ""},
        {"home/.local/share/applications/appimage.desktop", Kind::userLauncher, ""},
        // The user's stand-ins for installed launchers: by file name, by program, by Flatpak.
        {"home/.local/share/applications/code.desktop", Kind::launcherOverride, ""},
        {"home/.local/share/applications/installed.desktop", Kind::launcherOverride, ""},
        {"home/.local/share/applications/org.gnome.Maps.desktop", Kind::launcherOverride, ""},
        {"home/.local/share/applications/copied.desktop", Kind::launcherOverride, ""},
        {"home/Desktop/shortcut.desktop", Kind::none, ""},
        {"home/src/data/template.desktop", Kind::none, ""},
        {"home/Downloads/tool.desktop", Kind::none, ""},
        {"usr/share/applications/gedit.desktop", Kind::systemLauncher, ""},
        {"usr/share/applications/code.desktop", Kind::systemLauncher, ""},
        // A link in the user's folder to a launcher of the system's is the system's.
        {"home/.local/share/applications/gedit.desktop", Kind::systemLauncher, ""},
        {"home/.local/share/flatpak/exports/share/applications/org.gnome.Maps.desktop",
         Kind::flatpakLauncher, "org.gnome.Maps"},
        {"usr/share/applications/org.example.Chat.desktop", Kind::flatpakLauncher,
         "org.example.Chat"},
        {"usr/share/applications/odd.desktop", Kind::flatpakLauncher, ""},
        {"home/Apps/Tool-1.2-x86_64.AppImage", Kind::appImage, ""},
        {"home/Apps/viewer.appimage", Kind::appImage, ""},
        {"home/Apps/notes.txt", Kind::none, ""},
        {"home/Apps/Folder.desktop", Kind::none, ""},
        {"home/Apps/missing.AppImage", Kind::none, ""},
    };
    for (const Case& c : cases) {
        const QString path = root->filePath(QString::fromLatin1(c.path));
        const ApplicationOrigin origin = ApplicationOrigin::of(path, folders);
        EXPECT_EQ(origin.kind, c.kind) << c.path;
        EXPECT_EQ(origin.flatpakID, QString::fromLatin1(c.flatpakID)) << c.path;
        EXPECT_EQ(ApplicationOrigin::isApplication(path, folders), c.kind != Kind::none) << c.path;
        EXPECT_EQ(origin.isRemovable(), c.kind == Kind::userLauncher || c.kind == Kind::appImage
                                            || c.kind == Kind::launcherOverride)
            << c.path;
        EXPECT_EQ(origin.ownsItsData(), c.kind == Kind::userLauncher || c.kind == Kind::appImage)
            << c.path;
    }
    EXPECT_EQ(
        ApplicationOrigin::of(root->filePath("usr/share/applications/gedit.desktop"), folders).name,
        "Tool");

    // Someone else's files in the user's places are not the user's to remove.
    if (::getuid() == 0) {
        for (const char* path :
             {"home/.local/share/applications/tool.desktop", "home/Apps/Tool-1.2-x86_64.AppImage"}) {
            const QByteArray local = QFile::encodeName(root->filePath(QString::fromLatin1(path)));
            ASSERT_EQ(::chown(local.constData(), 65534, 65534), 0);
            EXPECT_EQ(ApplicationOrigin::of(QFile::decodeName(local), folders).kind, Kind::none)
                << path;
        }
    }
}
