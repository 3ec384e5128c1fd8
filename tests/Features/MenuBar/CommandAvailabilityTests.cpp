#include "Features/MenuBar/ViewModels/CommandAvailability.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One file selected of two, nothing to paste or undo, no text field, a tab with somewhere to
// go back to and a parent folder.
CommandContext neutral()
{
    CommandContext context;
    context.selectionCount = 1;
    context.itemCount = 2;
    context.canGoBack = true;
    context.canGoUp = true;
    return context;
}

} // namespace

TEST(CommandAvailability, CommandsAreAvailableExactlyWhenTheyCanAct)
{
    struct Case {
        const char* command;
        std::function<void(CommandContext&)> change;
        bool available;
    };
    const auto same = [](CommandContext&) {};
    const auto nothingSelected = [](CommandContext& c) { c.selectionCount = 0; };
    const auto editing = [](CommandContext& c) { c.isEditingText = true; };
    const Case cases[] = {
        {"menu.new_tab", same, true},
        {"menu.close_tab", same, false},
        {"menu.close_tab", [](CommandContext& c) { c.tabCount = 2; }, true},
        {"menu.next_tab", same, false},
        {"menu.go_forward", same, false},
        {"menu.go_forward", [](CommandContext& c) { c.canGoForward = true; }, true},
        {"menu.go_back", same, true},
        {"filelist.menu.go_up", [](CommandContext& c) { c.canGoUp = false; }, false},
        {"filelist.menu.copy", same, true},
        {"filelist.menu.copy", nothingSelected, false},
        {"toolbar.move_to_trash", nothingSelected, false},
        {"filelist.menu.properties", nothingSelected, false},
        {"filelist.menu.paste", same, false},
        {"filelist.menu.paste", [](CommandContext& c) { c.canPaste = true; }, true},
        {"toolbar.paste", same, false},
        {"menu.undo", same, false},
        {"menu.undo", [](CommandContext& c) { c.canUndo = true; }, true},
        {"menu.redo", same, false},
        {"menu.redo", [](CommandContext& c) { c.canRedo = true; }, true},
        {"menu.redo", [](CommandContext& c) { c.canUndo = true; }, false},
        {"menu.select_all", same, true},
        {"menu.select_all", [](CommandContext& c) { c.selectionCount = 2; }, false},
        // A tab the window cannot look into (a remote one) decides for itself.
        {"filelist.menu.copy", [](CommandContext& c) { c.selectionCount = std::nullopt; }, true},
        {"menu.select_all", [](CommandContext& c) { c.selectionCount = std::nullopt; }, true},
        // A text field with the focus copies, cuts, pastes, selects and undoes; the menu's other
        // shortcut commands wait for it.
        {"filelist.menu.copy",
         [](CommandContext& c) {
             c.selectionCount = 0;
             c.isEditingText = true;
         },
         true},
        {"filelist.menu.paste", editing, true},
        // Undo and Redo are then the field's own: with nothing typed to take back they can do
        // nothing, whatever the journal holds.
        {"menu.undo", editing, false},
        {"toolbar.undo",
         [](CommandContext& c) {
             c.isEditingText = true;
             c.canUndo = true;
         },
         false},
        {"toolbar.undo",
         [](CommandContext& c) {
             c.isEditingText = true;
             c.textCanUndo = true;
         },
         true},
        {"menu.redo", editing, false},
        {"menu.redo",
         [](CommandContext& c) {
             c.isEditingText = true;
             c.textCanRedo = true;
         },
         true},
        {"menu.select_all",
         [](CommandContext& c) {
             c.selectionCount = 2;
             c.isEditingText = true;
         },
         true},
        {"filelist.menu.rename", editing, false},
        {"sidebar.home", editing, false},
        {"sidebar.home", same, true},
        // In a Trash only its own commands add or change items; pasting there trashes.
        {"menu.new_folder", same, true},
        {"menu.new_folder", [](CommandContext& c) { c.showsTrash = true; }, false},
        {"toolbar.new_folder", [](CommandContext& c) { c.showsTrash = true; }, false},
        {"filelist.menu.duplicate", [](CommandContext& c) { c.showsTrash = true; }, false},
        {"filelist.menu.rename", [](CommandContext& c) { c.showsTrash = true; }, false},
        {"filelist.menu.paste",
         [](CommandContext& c) {
             c.canPaste = true;
             c.showsTrash = true;
         },
         true},
        {"menu.paste_move",
         [](CommandContext& c) {
             c.canPaste = true;
             c.isEditingText = true;
         },
         false},
        // The toolbar's buttons act on the panel whatever has the focus.
        {"toolbar.copy", editing, true},
        {"menu.search", editing, true},
        {"some.unknown.command", nothingSelected, true},
    };
    for (const Case& c : cases) {
        CommandContext context = neutral();
        c.change(context);
        EXPECT_EQ(CommandAvailability::isAvailable(QString::fromLatin1(c.command), context),
                  c.available)
            << c.command;
    }
    EXPECT_TRUE(CommandAvailability::followsContext(QStringLiteral("menu.close_tab")));
    EXPECT_FALSE(CommandAvailability::followsContext(QStringLiteral("menu.new_tab")));
}
