#include "Features/PanelMenu/ViewModels/ContextMenuModel.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using P = MenuContext::Presentation;

// One word per entry: the title key's last part (or the command of untitled entries), "|" for a
// separator, "!" before a disabled entry, a submenu's words in brackets.
QString summary(const QList<ContextMenuEntry>& entries)
{
    QStringList words;
    for (const ContextMenuEntry& entry : entries) {
        QString word;
        switch (entry.kind) {
        case ContextMenuEntry::Kind::separator:
            word = QStringLiteral("|");
            break;
        case ContextMenuEntry::Kind::tagRow:
            word = QStringLiteral("tagRow");
            break;
        default:
            word = entry.titleKey.isEmpty() ? entry.title : entry.titleKey.section(u'.', -1);
        }
        if (!entry.enabled)
            word.prepend(u'!');
        if (entry.kind == ContextMenuEntry::Kind::submenu)
            word += u'[' + summary(entry.children) + u']';
        words.append(word);
    }
    return words.join(u' ');
}

MenuContext::Item file(const char* path, bool image = false)
{
    MenuContext::Item item;
    item.url = QUrl::fromLocalFile(QString::fromUtf8(path));
    item.isImage = image;
    return item;
}

MenuContext::Item folder(const char* path)
{
    MenuContext::Item item = file(path);
    item.isDirectory = true;
    return item;
}

MenuContext context(P presentation, QList<MenuContext::Item> selection, bool trash = false)
{
    MenuContext c;
    c.presentation = presentation;
    c.selection = std::move(selection);
    c.folder = QUrl::fromLocalFile(trash ? "/home/u/.local/share/Trash/files" : "/data");
    c.folderIsTrash = trash;
    c.encodableFormats = {ImageFormat::png, ImageFormat::jpeg};
    return c;
}

const QString fileTail = QStringLiteral(
    "| rename duplicate create_alias | copy cut share compress");
const QString trashTail =
    QStringLiteral("| move_to_trash delete_immediately | reveal_in_file_manager | !tags tagRow");
const QString openHead = QStringLiteral(
    "open open_with[other] quick_look properties");

} // namespace

TEST(ContextMenuModel, EntriesFollowPresentationAndSelection)
{
    MenuContext appContext = context(P::table, {file("/data/tool.desktop")});
    appContext.selection.first().isApplication = true;
    MenuContext cloud = context(P::iconGrid, {file("/data/a.txt"), file("/data/b.txt")});
    cloud.selection[0].isCloudOnly = true;
    cloud.selection[1].isCloudDownloaded = true;
    MenuContext withBack = context(P::table, {});
    withBack.canGoBack = true;
    MenuContext checking = context(P::table, {file("/data/a.txt")});
    checking.isCheckingDisk = true;

    struct Case {
        const char* name;
        MenuContext context;
        QString expected;
    };
    const Case cases[] = {
        {"one file in the table", context(P::table, {file("/data/a.txt")}),
         openHead + u' ' + fileTail + u' ' + trashTail},
        {"folders only in the icon grid offer the deck",
         context(P::iconGrid, {folder("/data/A"), folder("/data/B")}),
         openHead + u' ' + fileTail + QStringLiteral(" | add_to_tessaplume ") + trashTail},
        {"images in the shown folder offer conversion",
         context(P::column, {file("/data/p.png", true), file("/data/t.txt")}),
         openHead + u' ' + fileTail
             + QStringLiteral(" | quick[png jpeg] dialog ") + trashTail},
        {"images found by a search do not, and lead to their folder",
         context(P::searchResults, {file("/data/p.png", true)}),
         QStringLiteral("open_containing_folder open_containing_folder_new_tab | ") + openHead
             + u' ' + fileTail + u' ' + trashTail},
        {"images elsewhere do not",
         context(P::table, {file("/elsewhere/p.png", true)}),
         openHead + u' ' + fileTail + u' ' + trashTail},
        {"one application offers its removal", appContext,
         openHead + u' ' + fileTail
             + QStringLiteral(" | move_to_trash delete_immediately delete_application"
                              " | reveal_in_file_manager | !tags tagRow")},
        {"cloud items", cloud,
         openHead + QStringLiteral(" download remove_download ") + fileTail + u' ' + trashTail},
        {"items in the Trash go back or go for good",
         context(P::table, {file("/home/u/.local/share/Trash/files/a.txt")}, true),
         openHead + QStringLiteral(" | copy | put_back delete_immediately")},
        {"the background without history",
         context(P::table, {}),
         QStringLiteral("go_up !go_back | new_folder new_document paste | select_all toggle_hidden"
                        " | quick_look properties reveal_in_file_manager")},
        {"the background with history", withBack,
         QStringLiteral("go_up go_back | new_folder new_document paste | select_all toggle_hidden"
                        " | quick_look properties reveal_in_file_manager")},
        {"the Trash's background empties it", context(P::column, {}, true),
         QStringLiteral("go_up !go_back | empty_trash | select_all toggle_hidden | quick_look "
                        "properties reveal_in_file_manager")},
        {"while the disk is read, Open With says so", checking,
         QStringLiteral("open open_with[!checking | other] quick_look properties ") + fileTail
             + u' ' + trashTail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(summary(ContextMenuModel::build(c.context)), c.expected) << c.name;
}

TEST(ContextMenuModel, WhileABigSelectionIsReadItsEntriesShowAndNothingActs)
{
    const auto hasURLs = [](const auto& self, const QList<ContextMenuEntry>& entries) -> bool {
        for (const ContextMenuEntry& entry : entries)
            if (!entry.urls.isEmpty() || self(self, entry.children))
                return true;
        return false;
    };
    struct Case {
        bool trash;
        QString expected;
    };
    const Case cases[] = {
        {false, QStringLiteral("!open !open_with[!checking | !other] !quick_look !properties | "
                               "!rename !duplicate !create_alias | !copy !cut !share !compress | "
                               "!move_to_trash !delete_immediately | !reveal_in_file_manager | !tags "
                               "!tagRow")},
        {true, QStringLiteral("!open !open_with[!checking | !other] !quick_look !properties | "
                              "!copy | !put_back !delete_immediately")},
    };
    for (const Case& c : cases) {
        MenuContext reading = context(P::table, {}, c.trash);
        reading.isReadingSelection = true;
        const QList<ContextMenuEntry> entries = ContextMenuModel::build(reading);
        EXPECT_EQ(summary(entries), c.expected) << c.trash;
        EXPECT_FALSE(hasURLs(hasURLs, entries)) << c.trash;
    }
}

TEST(ContextMenuModel, OpenWithListsTheDefaultFirstAndActsOnEveryItem)
{
    MenuContext c = context(P::table, {file("/data/a.txt"), file("/data/b.txt")});
    c.applications = {{"editor.desktop", "Editor", "accessories-text-editor", true},
                      {"viewer.desktop", "Viewer", "", false}};
    const QList<ContextMenuEntry> menu = ContextMenuModel::build(c);
    const ContextMenuEntry& openWith = menu.at(1);
    ASSERT_EQ(openWith.command, PanelMenuCommand::openWith);
    ASSERT_EQ(openWith.children.size(), 5);
    EXPECT_EQ(openWith.children[1].kind, ContextMenuEntry::Kind::separator);
    EXPECT_EQ(openWith.children[2].title, QStringLiteral("Viewer"));
    EXPECT_EQ(openWith.children[3].kind, ContextMenuEntry::Kind::separator);
    EXPECT_EQ(openWith.children[4].command, PanelMenuCommand::openWithOther);
    EXPECT_TRUE(openWith.children.first().title.startsWith(QStringLiteral("Editor ")));
    EXPECT_EQ(openWith.children.first().applicationID, QStringLiteral("editor.desktop"));
    const QList<QUrl> both{c.selection[0].url, c.selection[1].url};
    EXPECT_EQ(openWith.children.first().urls, both);
    // Open and Rename act on the first item only; the rest on all of them.
    EXPECT_EQ(menu.at(0).urls, QList<QUrl>{both.first()});
    EXPECT_EQ(menu.at(2).urls, both);

    c.applications = {{"viewer.desktop", "Viewer", "", false}};
    EXPECT_EQ(summary(ContextMenuModel::build(c).at(1).children), QStringLiteral("Viewer | other"));
}

TEST(ContextMenuModel, TheTagRowCarriesWhichTagsEveryItemHas)
{
    MenuContext c = context(P::table, {file("/data/a.txt")});
    c.tagsCarriedByAll[0] = true;
    const QList<ContextMenuEntry> menu = ContextMenuModel::build(c);
    EXPECT_EQ(menu.last().kind, ContextMenuEntry::Kind::tagRow);
    EXPECT_TRUE(menu.last().tagsCarriedByAll[0]);
    EXPECT_FALSE(menu.last().tagsCarriedByAll[1]);
    EXPECT_EQ(ContextMenuModel::tagRowNames()[0], QStringLiteral("Red"));
}

TEST(ContextMenuModel, ShowHiddenFilesCarriesTheFoldersState)
{
    for (const bool shown : {false, true}) {
        MenuContext c = context(P::table, {});
        c.showsHiddenFiles = shown;
        const QList<ContextMenuEntry> menu = ContextMenuModel::build(c);
        const auto hidden = std::find_if(menu.cbegin(), menu.cend(), [](const auto& entry) {
            return entry.command == PanelMenuCommand::toggleHiddenFiles;
        });
        ASSERT_NE(hidden, menu.cend());
        EXPECT_EQ(hidden->checked, std::optional<bool>(shown));
    }
}
