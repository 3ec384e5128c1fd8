#include "Domain/Models/ShortcutAction.h"

namespace {

struct Entry {
    ShortcutAction action;
    const char* name;
    const char* titleKey;
};

using A = ShortcutAction;
constexpr std::array<Entry, shortcutActionCount> entries{{
    {A::switchPanel, "switchPanel", "shortcuts.switch_panel"},
    {A::switchPanelReverse, "switchPanelReverse", "shortcuts.switch_panel_reverse"},
    {A::toggleSidebar, "toggleSidebar", "shortcuts.toggle_sidebar"},
    {A::layoutSingle, "layoutSingle", "shortcuts.layout.single"},
    {A::layoutDual, "layoutDual", "shortcuts.layout.dual"},
    {A::layoutTripleHorizontal, "layoutTripleHorizontal", "shortcuts.layout.triple_horizontal"},
    {A::layoutDualVertical, "layoutDualVertical", "shortcuts.layout.dual_vertical"},
    {A::layoutTripleVertical, "layoutTripleVertical", "shortcuts.layout.triple_vertical"},
    {A::layoutLeftOneRightTwo, "layoutLeftOneRightTwo", "shortcuts.layout.left_one_right_two"},
    {A::layoutLeftTwoRightOne, "layoutLeftTwoRightOne", "shortcuts.layout.left_two_right_one"},
    {A::layoutTopOneBottomTwo, "layoutTopOneBottomTwo", "shortcuts.layout.top_one_bottom_two"},
    {A::layoutTopTwoBottomOne, "layoutTopTwoBottomOne", "shortcuts.layout.top_two_bottom_one"},
    {A::layoutQuad, "layoutQuad", "shortcuts.layout.quad"},
    {A::layoutSixPanel, "layoutSixPanel", "shortcuts.layout.six_panel"},
    {A::goHome, "goHome", "shortcuts.go_home"},
    {A::goDocuments, "goDocuments", "shortcuts.go_documents"},
    {A::goDesktop, "goDesktop", "shortcuts.go_desktop"},
    {A::goDownloads, "goDownloads", "shortcuts.go_downloads"},
    {A::goApplications, "goApplications", "shortcuts.go_applications"},
    {A::goUtilities, "goUtilities", "shortcuts.go_utilities"},
    {A::goLibrary, "goLibrary", "shortcuts.go_library"},
    {A::goToFolder, "goToFolder", "shortcuts.go_to_folder"},
    {A::fileCopy, "fileCopy", "shortcuts.file.copy"},
    {A::fileCut, "fileCut", "shortcuts.file.cut"},
    {A::filePaste, "filePaste", "shortcuts.file.paste"},
    {A::filePasteMove, "filePasteMove", "shortcuts.file.paste_move"},
    {A::fileRename, "fileRename", "shortcuts.file.rename"},
    {A::fileDuplicate, "fileDuplicate", "shortcuts.file.duplicate"},
    {A::fileMoveToTrash, "fileMoveToTrash", "shortcuts.file.move_to_trash"},
    {A::fileDeleteImmediately, "fileDeleteImmediately", "shortcuts.file.delete_immediately"},
    {A::fileOpen, "fileOpen", "shortcuts.file.open"},
}};

} // namespace

const std::array<ShortcutAction, shortcutActionCount>& allShortcutActions()
{
    static const auto actions = [] {
        std::array<ShortcutAction, shortcutActionCount> list{};
        for (std::size_t i = 0; i < entries.size(); ++i)
            list[i] = entries[i].action;
        return list;
    }();
    return actions;
}

QString rawName(ShortcutAction action)
{
    return QString::fromLatin1(entries[static_cast<std::size_t>(action)].name);
}

template <> std::optional<ShortcutAction> fromRaw<ShortcutAction>(QStringView raw)
{
    for (const Entry& entry : entries) {
        if (raw == QLatin1String(entry.name))
            return entry.action;
    }
    return std::nullopt;
}

namespace ShortcutActions {

std::optional<PaneStartupMode> paneMode(ShortcutAction action)
{
    // The layout actions follow each other in the order of the layouts.
    const auto first = static_cast<int>(ShortcutAction::layoutSingle);
    const int offset = static_cast<int>(action) - first;
    if (offset < 0 || offset >= static_cast<int>(allPaneStartupModes.size()))
        return std::nullopt;
    return allPaneStartupModes[static_cast<std::size_t>(offset)];
}

const char* localizationKey(ShortcutAction action)
{
    return entries[static_cast<std::size_t>(action)].titleKey;
}

std::optional<ShortcutAction> layoutAction(PaneStartupMode mode)
{
    for (ShortcutAction action : allShortcutActions()) {
        if (paneMode(action) == mode)
            return action;
    }
    return std::nullopt;
}

} // namespace ShortcutActions
