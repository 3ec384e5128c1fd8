#include "Domain/Models/ShortcutAction.h"

namespace {

struct Entry {
    ShortcutAction action;
    const char* name;
};

using A = ShortcutAction;
constexpr std::array<Entry, shortcutActionCount> entries{{
    {A::switchPanel, "switchPanel"},
    {A::switchPanelReverse, "switchPanelReverse"},
    {A::toggleSidebar, "toggleSidebar"},
    {A::layoutSingle, "layoutSingle"},
    {A::layoutDual, "layoutDual"},
    {A::layoutTripleHorizontal, "layoutTripleHorizontal"},
    {A::layoutDualVertical, "layoutDualVertical"},
    {A::layoutTripleVertical, "layoutTripleVertical"},
    {A::layoutLeftOneRightTwo, "layoutLeftOneRightTwo"},
    {A::layoutLeftTwoRightOne, "layoutLeftTwoRightOne"},
    {A::layoutTopOneBottomTwo, "layoutTopOneBottomTwo"},
    {A::layoutTopTwoBottomOne, "layoutTopTwoBottomOne"},
    {A::layoutQuad, "layoutQuad"},
    {A::layoutSixPanel, "layoutSixPanel"},
    {A::goHome, "goHome"},
    {A::goDocuments, "goDocuments"},
    {A::goDesktop, "goDesktop"},
    {A::goDownloads, "goDownloads"},
    {A::goApplications, "goApplications"},
    {A::goUtilities, "goUtilities"},
    {A::goLibrary, "goLibrary"},
    {A::goICloud, "goICloud"},
    {A::goToFolder, "goToFolder"},
    {A::fileCopy, "fileCopy"},
    {A::fileCut, "fileCut"},
    {A::filePaste, "filePaste"},
    {A::filePasteMove, "filePasteMove"},
    {A::fileRename, "fileRename"},
    {A::fileDuplicate, "fileDuplicate"},
    {A::fileMoveToTrash, "fileMoveToTrash"},
    {A::fileDeleteImmediately, "fileDeleteImmediately"},
    {A::fileOpen, "fileOpen"},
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

} // namespace ShortcutActions
