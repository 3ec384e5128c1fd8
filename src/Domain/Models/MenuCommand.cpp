#include "Domain/Models/MenuCommand.h"

namespace {

struct Entry {
    MenuCommand command;
    const char* name;
};

using C = MenuCommand;
constexpr std::array<Entry, menuCommandCount> entries{{
    {C::newTab, "newTab"},
    {C::closeTab, "closeTab"},
    {C::newFolder, "newFolder"},
    {C::quickLook, "quickLook"},
    {C::getInfo, "getInfo"},
    {C::compress, "compress"},
    {C::share, "share"},
    {C::revealInFileManager, "revealInFileManager"},
    {C::search, "search"},
    {C::selectAll, "selectAll"},
    {C::toggleHidden, "toggleHidden"},
    {C::viewIcon, "viewIcon"},
    {C::viewList, "viewList"},
    {C::viewColumn, "viewColumn"},
    {C::goUp, "goUp"},
    {C::nextTab, "nextTab"},
    {C::prevTab, "prevTab"},
}};

} // namespace

const std::array<MenuCommand, menuCommandCount>& allMenuCommands()
{
    static const auto commands = [] {
        std::array<MenuCommand, menuCommandCount> list{};
        for (std::size_t i = 0; i < entries.size(); ++i)
            list[i] = entries[i].command;
        return list;
    }();
    return commands;
}

QString rawName(MenuCommand command)
{
    return QString::fromLatin1(entries[static_cast<std::size_t>(command)].name);
}

template <> std::optional<MenuCommand> fromRaw<MenuCommand>(QStringView raw)
{
    for (const Entry& entry : entries) {
        if (raw == QLatin1String(entry.name))
            return entry.command;
    }
    return std::nullopt;
}
