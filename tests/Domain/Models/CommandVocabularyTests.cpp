#include "Domain/Models/KeyShortcut.h"
#include "Domain/Models/MenuCommand.h"
#include "Domain/Models/ShortcutAction.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortcutActionTest, RawNamesFollowDeclarationOrderAndParseExactly)
{
    const QStringList expected{"switchPanel",
                               "switchPanelReverse",
                               "toggleSidebar",
                               "layoutSingle",
                               "layoutDual",
                               "layoutTripleHorizontal",
                               "layoutDualVertical",
                               "layoutTripleVertical",
                               "layoutLeftOneRightTwo",
                               "layoutLeftTwoRightOne",
                               "layoutTopOneBottomTwo",
                               "layoutTopTwoBottomOne",
                               "layoutQuad",
                               "layoutSixPanel",
                               "goHome",
                               "goDocuments",
                               "goDesktop",
                               "goDownloads",
                               "goApplications",
                               "goUtilities",
                               "goLibrary",
                               "goToFolder",
                               "fileCopy",
                               "fileCut",
                               "filePaste",
                               "filePasteMove",
                               "fileRename",
                               "fileDuplicate",
                               "fileMoveToTrash",
                               "fileDeleteImmediately",
                               "fileOpen"};
    QStringList names;
    for (ShortcutAction action : allShortcutActions()) {
        names << rawName(action);
        EXPECT_EQ(fromRaw<ShortcutAction>(rawName(action)), action);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(fromRaw<ShortcutAction>(u"FileCopy"), std::nullopt);
    EXPECT_EQ(fromRaw<ShortcutAction>(u""), std::nullopt);
}

TEST(ShortcutActionTest, OnlyTheElevenLayoutActionsHaveAPaneMode)
{
    std::size_t next = 0;
    for (ShortcutAction action : allShortcutActions()) {
        const std::optional<PaneStartupMode> mode = ShortcutActions::paneMode(action);
        if (!rawName(action).startsWith("layout")) {
            EXPECT_EQ(mode, std::nullopt) << rawName(action).toStdString();
            continue;
        }
        ASSERT_LT(next, allPaneStartupModes.size());
        EXPECT_EQ(mode, allPaneStartupModes[next++]) << rawName(action).toStdString();
        EXPECT_EQ(PaneStartupModes::shortcutActionName(*mode), rawName(action));
    }
    EXPECT_EQ(next, 11u);
}

TEST(MenuCommandTest, SeventeenCaseSensitiveRawNames)
{
    const QStringList expected{
        "newTab",   "closeTab",       "newFolder", "quickLook", "getInfo",      "compress",
        "share",    "revealInFileManager", "search",    "selectAll", "toggleHidden", "viewIcon",
        "viewList", "viewColumn",     "goUp",      "nextTab",   "prevTab"};
    QStringList names;
    for (MenuCommand command : allMenuCommands()) {
        names << rawName(command);
        EXPECT_EQ(fromRaw<MenuCommand>(rawName(command)), command);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(fromRaw<MenuCommand>(u"goup"), std::nullopt);
    EXPECT_EQ(fromRaw<MenuCommand>(u"GoUp"), std::nullopt);
}

TEST(KeyShortcutTest, StoredFormRoundTrips)
{
    const KeyShortcut shortcut{"/", KeyShortcut::option | KeyShortcut::command};
    EXPECT_EQ(shortcut.toJsonText(), R"({"key":"\/","modifierRaw":1572864})");
    EXPECT_EQ(KeyShortcut::fromJsonText(shortcut.toJsonText()), shortcut);
}

TEST(KeyShortcutTest, DecodingNeedsTextKeyAndUnsignedIntegerModifiers)
{
    struct Case {
        const char* json;
        std::optional<KeyShortcut> expected;
    };
    const Case cases[] = {
        {R"({"key":"c","modifierRaw":1048576})", KeyShortcut{"c", KeyShortcut::command}},
        {R"({"modifierRaw":0,"key":"return","extra":true})", KeyShortcut{"return", 0}},
        {R"({"key":"","modifierRaw":0})", KeyShortcut{"", 0}},
        {R"({"key":"c"})", std::nullopt},
        {R"({"modifierRaw":0})", std::nullopt},
        {R"({"key":3,"modifierRaw":0})", std::nullopt},
        {R"({"key":"c","modifierRaw":"0"})", std::nullopt},
        {R"({"key":"c","modifierRaw":-1})", std::nullopt},
        {R"({"key":"c","modifierRaw":1.5})", std::nullopt},
        {R"(["c",0])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyShortcut::fromJsonText(c.json), c.expected) << c.json;
}

} // namespace
