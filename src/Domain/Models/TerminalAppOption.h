#pragma once

#include "Domain/Support/RawName.h"

#include <QString>

#include <array>
#include <optional>

// The terminals a folder can be opened in, stored in "terminalApp" by raw name: the system's
// choice (Debian's "x-terminal-emulator" alternative), the desktop's own terminal, or a named
// one. Stored names of other platforms' terminals read as `terminal`.
enum class TerminalAppOption {
    terminal,
    desktop,
    konsole,
    gnomeTerminal,
    xfce4Terminal,
    kitty,
    alacritty,
    foot,
    xterm,
};

inline constexpr std::array<TerminalAppOption, 9> allTerminalAppOptions{
    TerminalAppOption::terminal,      TerminalAppOption::desktop,       TerminalAppOption::konsole,
    TerminalAppOption::gnomeTerminal, TerminalAppOption::xfce4Terminal, TerminalAppOption::kitty,
    TerminalAppOption::alacritty,     TerminalAppOption::foot,          TerminalAppOption::xterm};

// "terminal", "desktop", "konsole", "gnome-terminal", "xfce4-terminal", "kitty", "alacritty",
// "foot", "xterm".
QString rawName(TerminalAppOption option);
template <> std::optional<TerminalAppOption> fromRaw<TerminalAppOption>(QStringView raw);

// The product name of a named terminal ("Konsole", "GNOME Terminal", ...), shown as is; empty
// for `terminal` and `desktop`, whose labels are localised texts.
QString displayName(TerminalAppOption option);
