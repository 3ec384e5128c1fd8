#include "Infrastructure/Platform/TerminalLauncher.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <gtest/gtest.h>

TEST(TerminalLauncher, OpensTheChosenTerminalOrTheSystemOneInTheFolder)
{
    QStringList installed{"kitty", "xterm"};
    struct Launched {
        QString program;
        QStringList arguments;
        QString directory;
    };
    QList<Launched> launched;
    TerminalLauncher launcher(
        [&](const QString& program, const QStringList& arguments, const QString& directory) {
            launched.append({program, arguments, directory});
            return true;
        },
        [&](const QString& name) {
            return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        });
    EXPECT_TRUE(launcher.isInstalled(TerminalAppOption::kitty));
    EXPECT_FALSE(launcher.isInstalled(TerminalAppOption::iterm));

    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/user/a folder; rm -rf ~"));
    launcher.open(folder, TerminalAppOption::kitty);
    launcher.open(folder, TerminalAppOption::iterm);
    ASSERT_EQ(launched.size(), 2);
    EXPECT_EQ(launched.at(0).program, "/usr/bin/kitty");
    EXPECT_EQ(launched.at(1).program, "/usr/bin/xterm");
    EXPECT_TRUE(launched.at(1).arguments.isEmpty());
    EXPECT_EQ(launched.at(1).directory, "/home/user/a folder; rm -rf ~");

    installed.clear();
    launcher.open(folder, TerminalAppOption::kitty);
    EXPECT_EQ(launched.size(), 2);

    UserDefaults::standard().set(QStringLiteral("terminalApp"), QStringLiteral("Kitty"));
    EXPECT_EQ(TerminalLauncher::chosenOption(), TerminalAppOption::terminal);
    UserDefaults::standard().set(QStringLiteral("terminalApp"), QStringLiteral("wezterm"));
    EXPECT_EQ(TerminalLauncher::chosenOption(), TerminalAppOption::wezterm);
    UserDefaults::standard().remove(QStringLiteral("terminalApp"));
}
