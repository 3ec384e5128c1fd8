#include "Infrastructure/Platform/TerminalLauncher.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Executables of each option, tried in order. The system terminal is whichever the desktop
// provides; iTerm exists only on macOS.
QStringList candidates(TerminalAppOption option)
{
    switch (option) {
    case TerminalAppOption::terminal:
        return {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"};
    case TerminalAppOption::iterm:
        return {};
    case TerminalAppOption::ghostty:
        return {"ghostty"};
    case TerminalAppOption::warp:
        return {"warp-terminal"};
    case TerminalAppOption::kitty:
        return {"kitty"};
    case TerminalAppOption::alacritty:
        return {"alacritty"};
    case TerminalAppOption::wezterm:
        return {"wezterm"};
    case TerminalAppOption::hyper:
        return {"hyper"};
    }
    return {};
}

} // namespace

TerminalLauncher::TerminalLauncher()
    : TerminalLauncher(
        [](const QString& program, const QStringList& arguments, const QString& directory) {
            return QProcess::startDetached(program, arguments, directory);
        },
        [](const QString& program) { return QStandardPaths::findExecutable(program); })
{
}

TerminalLauncher::TerminalLauncher(Launch launch, Find find)
    : m_launch(std::move(launch))
    , m_find(std::move(find))
{
}

bool TerminalLauncher::isInstalled(TerminalAppOption option) const
{
    return !executable(option).isEmpty();
}

void TerminalLauncher::open(const QUrl& folder, TerminalAppOption option) const
{
    QString program = executable(option);
    if (program.isEmpty())
        program = executable(TerminalAppOption::terminal);
    if (program.isEmpty())
        return;
    m_launch(program, {}, folder.toLocalFile());
}

TerminalAppOption TerminalLauncher::chosenOption()
{
    const QString raw = UserSetting::text(Setting::terminalApp, UserDefaults::standard());
    return fromRaw<TerminalAppOption>(raw).value_or(TerminalAppOption::terminal);
}

QString TerminalLauncher::executable(TerminalAppOption option) const
{
    for (const QString& name : candidates(option)) {
        const QString path = m_find(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}
