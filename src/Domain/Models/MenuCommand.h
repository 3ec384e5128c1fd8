#pragma once

#include "Domain/Support/RawName.h"

#include <QString>

#include <array>
#include <optional>

// The commands of menu items with fixed key equivalents. An item posts the command's case name;
// the main window decodes it and carries the command out for its active panel.
enum class MenuCommand {
    newTab,
    closeTab,
    newFolder,
    quickLook,
    getInfo,
    compress,
    share,
    revealInFileManager,
    search,
    selectAll,
    toggleHidden,
    viewIcon,
    viewList,
    viewColumn,
    goUp,
    nextTab,
    prevTab,
};

inline constexpr std::size_t menuCommandCount = 17;

// Every command in declaration order.
const std::array<MenuCommand, menuCommandCount>& allMenuCommands();

// The case name ("revealInFileManager").
QString rawName(MenuCommand command);
// The command named exactly `raw` (case-sensitive), or nothing.
template <> std::optional<MenuCommand> fromRaw<MenuCommand>(QStringView raw);
