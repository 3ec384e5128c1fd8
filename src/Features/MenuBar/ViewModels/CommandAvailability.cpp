#include "Features/MenuBar/ViewModels/CommandAvailability.h"

#include <QHash>

namespace {

enum class Need {
    selection,        // at least one selected item
    selectionOrText,  // the same, or a text field that copies or cuts
    pasteboard,       // items on the clipboard
    pasteboardOrText, // the same, or a text field that pastes
    undo,             // something to undo: in the focused text field while there is one
    redo,             // something undone to do again, likewise
    unselectedItem,   // an item select-all would add, or a text field
    back,
    forward,
    up,
    otherTab,
    noText, // anything, but a menu item for a shortcut does nothing while text is edited
};

struct Rule {
    Need need;
    // Menu items of rebindable shortcuts: while a text field has the focus, the window leaves
    // everything but copy, cut and paste to the field, so the rest can do nothing.
    bool textTakesOver = false;
    // Commands that make or change items in place, which a Trash takes only through its records.
    bool outsideTrash = false;
};

const QHash<QString, Rule>& rules()
{
    static const QHash<QString, Rule> table{
        {QStringLiteral("menu.new_folder"), {Need::noText, false, true}},
        {QStringLiteral("menu.close_tab"), {Need::otherTab}},
        {QStringLiteral("menu.previous_tab"), {Need::otherTab}},
        {QStringLiteral("menu.next_tab"), {Need::otherTab}},
        {QStringLiteral("menu.go_back"), {Need::back}},
        {QStringLiteral("menu.go_forward"), {Need::forward}},
        {QStringLiteral("filelist.menu.go_up"), {Need::up}},
        {QStringLiteral("filelist.menu.open"), {Need::selection, true}},
        {QStringLiteral("filelist.menu.quick_look"), {Need::selection}},
        {QStringLiteral("filelist.menu.properties"), {Need::selection}},
        {QStringLiteral("filelist.menu.compress"), {Need::selection, false, true}},
        {QStringLiteral("filelist.menu.share"), {Need::selection}},
        {QStringLiteral("filelist.menu.reveal_in_file_manager"), {Need::selection}},
        {QStringLiteral("menu.undo"), {Need::undo}},
        {QStringLiteral("menu.redo"), {Need::redo}},
        {QStringLiteral("filelist.menu.copy"), {Need::selectionOrText}},
        {QStringLiteral("filelist.menu.cut"), {Need::selectionOrText}},
        {QStringLiteral("filelist.menu.paste"), {Need::pasteboardOrText}},
        {QStringLiteral("menu.paste_move"), {Need::pasteboard, true}},
        {QStringLiteral("filelist.menu.duplicate"), {Need::selection, true, true}},
        {QStringLiteral("filelist.menu.rename"), {Need::selection, true, true}},
        {QStringLiteral("menu.select_all"), {Need::unselectedItem}},
        {QStringLiteral("filelist.menu.move_to_trash"), {Need::selection, true}},
        {QStringLiteral("menu.delete_immediately"), {Need::selection, true}},
        {QStringLiteral("shortcuts.toggle_sidebar"), {Need::noText, true}},
        {QStringLiteral("sidebar.home"), {Need::noText, true}},
        {QStringLiteral("sidebar.documents"), {Need::noText, true}},
        {QStringLiteral("sidebar.desktop"), {Need::noText, true}},
        {QStringLiteral("sidebar.downloads"), {Need::noText, true}},
        {QStringLiteral("sidebar.applications"), {Need::noText, true}},
        {QStringLiteral("menu.utilities"), {Need::noText, true}},
        {QStringLiteral("menu.library"), {Need::noText, true}},
        {QStringLiteral("menu.go_to_folder"), {Need::noText, true}},
        // The toolbar posts to the panel whatever has the focus.
        {QStringLiteral("toolbar.copy"), {Need::selection}},
        {QStringLiteral("toolbar.paste"), {Need::pasteboard}},
        {QStringLiteral("toolbar.duplicate"), {Need::selection, false, true}},
        {QStringLiteral("toolbar.new_folder"), {Need::noText, false, true}},
        {QStringLiteral("toolbar.share"), {Need::selection}},
        {QStringLiteral("toolbar.undo"), {Need::undo}},
        {QStringLiteral("toolbar.move_to_trash"), {Need::selection}},
        {QStringLiteral("toolbar.quick_look"), {Need::selection}},
    };
    return table;
}

} // namespace

namespace CommandAvailability {

bool followsContext(const QString& commandID)
{
    return rules().contains(commandID);
}

bool isAvailable(const QString& commandID, const CommandContext& context)
{
    const auto found = rules().constFind(commandID);
    if (found == rules().constEnd())
        return true;
    const Rule rule = *found;
    if (rule.textTakesOver && context.isEditingText)
        return false;
    if (rule.outsideTrash && context.showsTrash)
        return false;
    // A tab the window cannot look into answers its file commands itself.
    const bool selected = !context.selectionCount || *context.selectionCount > 0;
    const bool text = context.isEditingText;
    switch (rule.need) {
    case Need::selection:
        return selected;
    case Need::selectionOrText:
        return selected || text;
    case Need::pasteboard:
        return context.canPaste;
    case Need::pasteboardOrText:
        return context.canPaste || text;
    // The command goes to the text field alone while it has the focus (see WindowCommandRouter).
    case Need::undo:
        return text ? context.textCanUndo : context.canUndo;
    case Need::redo:
        return text ? context.textCanRedo : context.canRedo;
    case Need::unselectedItem:
        return text || !context.selectionCount || context.itemCount > *context.selectionCount;
    case Need::back:
        return context.canGoBack;
    case Need::forward:
        return context.canGoForward;
    case Need::up:
        return context.canGoUp;
    case Need::otherTab:
        return context.tabCount >= 2;
    case Need::noText:
        return true;
    }
    return true;
}

} // namespace CommandAvailability
