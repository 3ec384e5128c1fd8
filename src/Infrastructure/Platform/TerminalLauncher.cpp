#include "Infrastructure/Platform/TerminalLauncher.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/LaunchFailureReport.h"
#include "Infrastructure/Platform/ProgramCommand.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The desktops' own terminals, by the names XDG_CURRENT_DESKTOP uses.
QStringList desktopTerminals(const QString& desktops)
{
    QStringList names;
    for (const QString& desktop : desktops.split(u':', Qt::SkipEmptyParts)) {
        const QString d = desktop.toLower();
        if (d == u"kde")
            names << QStringLiteral("konsole");
        else if (d == u"gnome" || d == u"unity" || d == u"x-cinnamon" || d == u"budgie")
            names << QStringLiteral("kgx") << QStringLiteral("gnome-terminal");
        else if (d == u"xfce")
            names << QStringLiteral("xfce4-terminal");
        else if (d == u"mate")
            names << QStringLiteral("mate-terminal");
    }
    return names;
}

} // namespace

TerminalLauncher::TerminalLauncher()
    : TerminalLauncher(
        [](const QString& program, const QStringList& arguments,
           const QString& directory) -> std::optional<QString> {
            // The folder reaches the terminal as its bytes, as working folder and argument.
            return ProgramCommand::startDetached(
                ProgramCommand::fromText(program, arguments, directory));
        },
        [](const QString& program) { return QStandardPaths::findExecutable(program); },
        qEnvironmentVariable("XDG_CURRENT_DESKTOP"))
{
}

TerminalLauncher::TerminalLauncher(Launch launch, Find find, QString desktops)
    : m_launch(std::move(launch))
    , m_find(std::move(find))
    , m_desktops(std::move(desktops))
{
}

QStringList TerminalLauncher::candidates(TerminalAppOption option) const
{
    switch (option) {
    case TerminalAppOption::terminal:
        return {QStringLiteral("x-terminal-emulator")};
    case TerminalAppOption::desktop:
        return desktopTerminals(m_desktops);
    case TerminalAppOption::konsole:
        return {QStringLiteral("konsole")};
    case TerminalAppOption::gnomeTerminal:
        return {QStringLiteral("gnome-terminal")};
    case TerminalAppOption::xfce4Terminal:
        return {QStringLiteral("xfce4-terminal")};
    case TerminalAppOption::kitty:
        return {QStringLiteral("kitty")};
    case TerminalAppOption::alacritty:
        return {QStringLiteral("alacritty")};
    case TerminalAppOption::foot:
        return {QStringLiteral("foot")};
    case TerminalAppOption::xterm:
        return {QStringLiteral("xterm")};
    }
    return {};
}

QString TerminalLauncher::firstInstalled(const QStringList& names) const
{
    for (const QString& name : names) {
        if (const QString path = m_find(name); !path.isEmpty())
            return path;
    }
    return {};
}

QString TerminalLauncher::executable(TerminalAppOption option) const
{
    return firstInstalled(candidates(option));
}

bool TerminalLauncher::isInstalled(TerminalAppOption option) const
{
    return !executable(option).isEmpty();
}

QStringList TerminalLauncher::arguments(const QString& program, const QString& folder,
                                        const QStringList& command)
{
    const QString name = QFileInfo(program).fileName();
    QStringList result;
    // Terminals that hand the window to a running server ignore their own working directory, so
    // the folder goes on the command line where the terminal has an option for it.
    if (name == u"gnome-terminal" || name == u"kgx" || name == u"xfce4-terminal"
        || name == u"mate-terminal" || name == u"foot")
        result << QStringLiteral("--working-directory=") + folder;
    else if (name == u"konsole")
        result << QStringLiteral("--workdir") << folder;
    else if (name == u"kitty")
        result << QStringLiteral("--directory") << folder;
    else if (name == u"alacritty")
        result << QStringLiteral("--working-directory") << folder;
    if (command.isEmpty())
        return result;
    // How each one is told the rest of its command line is the program to run.
    if (name == u"gnome-terminal" || name == u"kgx")
        result << QStringLiteral("--");
    else if (name == u"xfce4-terminal" || name == u"mate-terminal")
        result << QStringLiteral("-x");
    else if (name != u"kitty" && name != u"foot")
        result << QStringLiteral("-e"); // x-terminal-emulator, konsole, alacritty, xterm
    return result + command;
}

bool TerminalLauncher::start(const QString& folder, const QStringList& command,
                             TerminalAppOption option) const
{
    // The chosen terminal, else the system's, else the desktop's own, else any we know.
    QStringList names = candidates(option);
    for (const TerminalAppOption fallback : allTerminalAppOptions) {
        for (const QString& name : candidates(fallback)) {
            if (!names.contains(name))
                names << name;
        }
    }
    const QString program = firstInstalled(names);
    const QString what =
        command.isEmpty()
            ? L10n::format(QStringLiteral("launch.terminal.folder %@"),
                           {FileNameBytes::displayed(QDir::toNativeSeparators(folder))})
            : L10n::format(QStringLiteral("launch.terminal.program %@"), {command.first()});
    if (program.isEmpty()) {
        LaunchFailureReport::report(what, L10n::text("launch.terminal.none"));
        return false;
    }
    if (const std::optional<QString> failure =
            m_launch(program, arguments(program, folder, command), folder)) {
        LaunchFailureReport::report(what, program + QStringLiteral(": ") + *failure);
        return false;
    }
    return true;
}

bool TerminalLauncher::open(const QUrl& folder, TerminalAppOption option) const
{
    return start(folder.toLocalFile(), {}, option);
}

bool TerminalLauncher::run(const QStringList& command, const QString& workingDirectory,
                           TerminalAppOption option) const
{
    return start(workingDirectory, command, option);
}

TerminalAppOption TerminalLauncher::chosenOption()
{
    const QString raw = UserSetting::text(Setting::terminalApp, UserDefaults::standard());
    return fromRaw<TerminalAppOption>(raw).value_or(TerminalAppOption::terminal);
}
