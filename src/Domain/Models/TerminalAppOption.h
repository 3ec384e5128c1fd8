#pragma once

#include "Domain/Support/RawName.h"

#include <QString>

#include <array>
#include <optional>

// The terminal applications a folder can be opened in, stored in "terminalApp" by raw name.
enum class TerminalAppOption { terminal, iterm, ghostty, warp, kitty, alacritty, wezterm, hyper };

inline constexpr std::array<TerminalAppOption, 8> allTerminalAppOptions{
    TerminalAppOption::terminal, TerminalAppOption::iterm, TerminalAppOption::ghostty,
    TerminalAppOption::warp,     TerminalAppOption::kitty, TerminalAppOption::alacritty,
    TerminalAppOption::wezterm,  TerminalAppOption::hyper};

// "terminal", "iterm", ...
QString rawName(TerminalAppOption option);
template <> std::optional<TerminalAppOption> fromRaw<TerminalAppOption>(QStringView raw);

// "Terminal", "iTerm", "Ghostty", ...: shown as is, not localised.
QString displayName(TerminalAppOption option);
