#pragma once

#include "Domain/Models/PaneStartupMode.h"
#include "Domain/Support/RawName.h"

#include <QString>

#include <array>
#include <optional>

// The rebindable commands of the main window. The declaration order is the order in which a key
// press is matched against them, so of two actions bound to the same keys the earlier one wins.
// Stored and posted by their case names.
enum class ShortcutAction {
    switchPanel,
    switchPanelReverse,
    toggleSidebar,
    layoutSingle,
    layoutDual,
    layoutTripleHorizontal,
    layoutDualVertical,
    layoutTripleVertical,
    layoutLeftOneRightTwo,
    layoutLeftTwoRightOne,
    layoutTopOneBottomTwo,
    layoutTopTwoBottomOne,
    layoutQuad,
    layoutSixPanel,
    goHome,
    goDocuments,
    goDesktop,
    goDownloads,
    goApplications,
    goUtilities,
    goLibrary,
    goToFolder,
    fileCopy,
    fileCut,
    filePaste,
    filePasteMove,
    fileRename,
    fileDuplicate,
    fileMoveToTrash,
    fileDeleteImmediately,
    fileOpen,
};

inline constexpr std::size_t shortcutActionCount = 31;

// Every action in declaration order.
const std::array<ShortcutAction, shortcutActionCount>& allShortcutActions();

// The case name ("fileCopy").
QString rawName(ShortcutAction action);
// The action named exactly `raw` (case-sensitive), or nothing.
template <> std::optional<ShortcutAction> fromRaw<ShortcutAction>(QStringView raw);

namespace ShortcutActions {
// The layout that a layout action switches to; nothing for the other actions.
std::optional<PaneStartupMode> paneMode(ShortcutAction action);
// The action that switches to `mode`.
std::optional<ShortcutAction> layoutAction(PaneStartupMode mode);
// The title's localisation key ("shortcuts.file.copy").
const char* localizationKey(ShortcutAction action);
} // namespace ShortcutActions
