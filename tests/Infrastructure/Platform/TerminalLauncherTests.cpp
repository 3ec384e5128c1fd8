#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/LaunchFailureReport.h"
#include "Infrastructure/Platform/TerminalLauncher.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct Launched {
    QString program;
    QStringList arguments;
    QString directory;
};

} // namespace

TEST(TerminalLauncher, OpensTheChosenTerminalElseTheSystemsElseSaysWhy)
{
    QStringList installed{"kitty", "x-terminal-emulator"};
    QList<Launched> launched;
    std::optional<QString> refusal;
    TerminalLauncher launcher(
        [&](const QString& program, const QStringList& arguments, const QString& directory) {
            launched.append({program, arguments, directory});
            return refusal;
        },
        [&](const QString& name) {
            return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        },
        QStringLiteral("GNOME"));
    QStringList reports;
    LaunchFailureReport::setPresenter(
        [&](const QString& what, const QString& reason) { reports << what + " | " + reason; });

    EXPECT_TRUE(launcher.isInstalled(TerminalAppOption::kitty));
    EXPECT_FALSE(launcher.isInstalled(TerminalAppOption::desktop));
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/user/a folder; rm -rf ~"));
    EXPECT_TRUE(launcher.open(folder, TerminalAppOption::kitty));
    EXPECT_TRUE(launcher.open(folder, TerminalAppOption::konsole));
    ASSERT_EQ(launched.size(), 2);
    EXPECT_EQ(launched.at(0).program, "/usr/bin/kitty");
    EXPECT_EQ(launched.at(0).arguments,
              (QStringList{"--directory", "/home/user/a folder; rm -rf ~"}));
    EXPECT_EQ(launched.at(1).program, "/usr/bin/x-terminal-emulator");
    EXPECT_TRUE(launched.at(1).arguments.isEmpty());
    EXPECT_EQ(launched.at(1).directory, "/home/user/a folder; rm -rf ~");

    refusal = QStringLiteral("Permission denied");
    EXPECT_FALSE(launcher.open(folder, TerminalAppOption::kitty));
    installed.clear();
    EXPECT_FALSE(launcher.open(folder, TerminalAppOption::kitty));
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports.at(0).endsWith("/usr/bin/kitty: Permission denied"));
    EXPECT_TRUE(reports.at(1).endsWith(L10n::text("launch.terminal.none")));
    LaunchFailureReport::setPresenter({});

    UserDefaults::standard().set(QStringLiteral("terminalApp"), QStringLiteral("iterm"));
    EXPECT_EQ(TerminalLauncher::chosenOption(), TerminalAppOption::terminal);
    UserDefaults::standard().set(QStringLiteral("terminalApp"), QStringLiteral("foot"));
    EXPECT_EQ(TerminalLauncher::chosenOption(), TerminalAppOption::foot);
    UserDefaults::standard().remove(QStringLiteral("terminalApp"));
}

// Each terminal in its own words: where to start, and that the rest is the program to run.
TEST(TerminalLauncher, EachTerminalGetsItsOwnCommandLine)
{
    const QStringList command{"less", "/home/u/notes.txt"};
    struct Case {
        QString program;
        QStringList expected;
    };
    const Case cases[] = {
        {"/usr/bin/x-terminal-emulator", {"-e", "less", "/home/u/notes.txt"}},
        {"gnome-terminal", {"--working-directory=/w", "--", "less", "/home/u/notes.txt"}},
        {"kgx", {"--working-directory=/w", "--", "less", "/home/u/notes.txt"}},
        {"konsole", {"--workdir", "/w", "-e", "less", "/home/u/notes.txt"}},
        {"xfce4-terminal", {"--working-directory=/w", "-x", "less", "/home/u/notes.txt"}},
        {"kitty", {"--directory", "/w", "less", "/home/u/notes.txt"}},
        {"alacritty", {"--working-directory", "/w", "-e", "less", "/home/u/notes.txt"}},
        {"foot", {"--working-directory=/w", "less", "/home/u/notes.txt"}},
        {"xterm", {"-e", "less", "/home/u/notes.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalLauncher::arguments(c.program, "/w", command), c.expected)
            << c.program.toStdString();
    EXPECT_EQ(TerminalLauncher::arguments("konsole", "/w", {}), (QStringList{"--workdir", "/w"}));
}
