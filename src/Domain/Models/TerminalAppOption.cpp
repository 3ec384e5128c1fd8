/*
 * Holds the raw and display names of the terminal options in one table indexed by the enum's
 * integer value. Both name functions read a row directly, and fromRaw searches the raw column.
 */
#include "Domain/Models/TerminalAppOption.h"

namespace {

struct Names {
    const char16_t* raw;
    const char16_t* display;
};

// Rows must stay in the order of the enum: kitty is 5 and reads names[5]. An enumerator inserted
// without its row would shift the names of those after it.
constexpr Names names[] = {
    {u"terminal", u""},
    {u"desktop", u""},
    {u"konsole", u"Konsole"},
    {u"gnome-terminal", u"GNOME Terminal"},
    {u"xfce4-terminal", u"Xfce Terminal"},
    {u"kitty", u"kitty"},
    {u"alacritty", u"Alacritty"},
    {u"foot", u"foot"},
    {u"xterm", u"XTerm"},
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
