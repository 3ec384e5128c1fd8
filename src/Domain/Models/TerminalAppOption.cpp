#include "Domain/Models/TerminalAppOption.h"

namespace {

struct Names {
    const char16_t* raw;
    const char16_t* display;
};

constexpr Names names[] = {
    {u"terminal", u"Terminal"}, {u"iterm", u"iTerm"}, {u"ghostty", u"Ghostty"},
    {u"warp", u"Warp"},         {u"kitty", u"Kitty"}, {u"alacritty", u"Alacritty"},
    {u"wezterm", u"WezTerm"},   {u"hyper", u"Hyper"},
};

} // namespace

QString rawName(TerminalAppOption option)
{
    return QString::fromUtf16(names[int(option)].raw);
}

template <> std::optional<TerminalAppOption> fromRaw<TerminalAppOption>(QStringView raw)
{
    for (TerminalAppOption option : allTerminalAppOptions) {
        if (raw == QStringView(names[int(option)].raw))
            return option;
    }
    return std::nullopt;
}

QString displayName(TerminalAppOption option)
{
    return QString::fromUtf16(names[int(option)].display);
}
