/*
 * Follows a shortcut from key press to stored binding and back to a Qt key. A KeyShortcut is a key
 * name plus modifier bits, saved as JSON text under a key for its action. ShortcutStore returns
 * the saved binding or else the default, KeyShortcutKeys translates to and from Qt, and
 * ShortcutConflict compares a candidate with the current bindings and the app's fixed keys.
 * Because the conflict cases rely on the defaults, a changed default can break them too.
 */
#include "Common/Utilities/FixedShortcuts.h"
#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/ShortcutConflict.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The bits are named after other keys than the ones pressed here: command is Ctrl, option is Alt
// and control is the Super key.
constexpr quint64 shift = KeyShortcut::shift;
constexpr quint64 control = KeyShortcut::control;
constexpr quint64 option = KeyShortcut::option;
constexpr quint64 command = KeyShortcut::command;
// Accompanies the F-keys, the arrows and forwardDelete in stored bindings. It is no key the user
// holds, and it vanishes in the translation to a QKeySequence.
constexpr quint64 function = KeyShortcut::function;

// Every test starts with empty defaults, so each action has its built-in binding until the test
// stores another.
class ShortcutStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        defaults = std::make_unique<UserDefaults>(m_scratch->path() + "/defaults.json");
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<UserDefaults> defaults;
};

// Linux defaults: the Part's bindings where they do not clash with the desktop, Linux file-manager
// keys for the file commands, and never the Super key (the control bit).
TEST_F(ShortcutStoreTest, BuiltInDefaults)
{
    using A = ShortcutAction;
    const quint64 optionCommand = option | command;
    const std::pair<A, KeyShortcut> expected[] = {
        {A::switchPanel, {"tab", 0}},
        {A::switchPanelReverse, {"tab", shift}},
        {A::toggleSidebar, {"f9", function}},
        {A::layoutSingle, {"`", optionCommand}},
        {A::layoutDual, {"1", optionCommand}},
        {A::layoutTripleHorizontal, {"2", optionCommand}},
        {A::layoutDualVertical, {"3", optionCommand}},
        {A::layoutTripleVertical, {"4", optionCommand}},
        {A::layoutLeftOneRightTwo, {"5", optionCommand}},
        {A::layoutLeftTwoRightOne, {"6", optionCommand}},
        {A::layoutTopOneBottomTwo, {"7", optionCommand}},
        {A::layoutTopTwoBottomOne, {"8", optionCommand}},
        {A::layoutQuad, {"9", optionCommand}},
        {A::layoutSixPanel, {"0", optionCommand}},
        {A::goHome, {"h", shift | command}},
        {A::goDocuments, {"o", shift | command}},
        {A::goDesktop, {"d", shift | command}},
        {A::goDownloads, {"j", shift | command}},
        {A::goApplications, {"a", shift | command}},
        {A::goUtilities, {"u", optionCommand}},
        {A::goLibrary, {"l", shift | command}},
        {A::goToFolder, {"l", command}},
        {A::fileCopy, {"c", command}},
        {A::fileCut, {"x", command}},
        {A::filePaste, {"v", command}},
        {A::filePasteMove, {"v", shift | command}},
        {A::fileRename, {"f2", function}},
        {A::fileDuplicate, {"d", command}},
        {A::fileMoveToTrash, {"forwardDelete", function}},
        {A::fileDeleteImmediately, {"forwardDelete", shift | function}},
        {A::fileOpen, {"return", 0}},
    };
    // A new action fails here until it gets a row in the table.
    ASSERT_EQ(std::size(expected), allShortcutActions().size());
    for (const auto& [action, shortcut] : expected) {
        EXPECT_EQ(ShortcutStore::defaultShortcut(action), shortcut)
            << rawName(action).toStdString();
        // Nothing is stored yet, so current has to fall back to the default.
        EXPECT_EQ(ShortcutStore::current(action, *defaults), shortcut);
        EXPECT_FALSE(shortcut.modifierRaw & control)
            << "Super key in " << rawName(action).toStdString();
    }
}

TEST_F(ShortcutStoreTest, StoredBindingWinsUnlessUndecodable)
{
    const QString key = ShortcutStore::storageKey(ShortcutAction::fileCopy);
    EXPECT_EQ(key, "shortcut.fileCopy");

    defaults->set(key, KeyShortcut{"k", option}.toJsonText());
    EXPECT_EQ(ShortcutStore::current(ShortcutAction::fileCopy, *defaults),
              (KeyShortcut{"k", option}));
    // Other actions keep their defaults.
    EXPECT_EQ(ShortcutStore::current(ShortcutAction::fileCut, *defaults),
              (KeyShortcut{"x", command}));

    // Cut-off JSON, a missing modifierRaw and a negative one. Each replaces the binding stored
    // before, so the result is the default Ctrl+C and not the earlier Alt+K.
    for (const char* broken : {"{", R"({"key":"k"})", R"({"key":"k","modifierRaw":-4})"}) {
        defaults->set(key, QString::fromUtf8(broken));
        EXPECT_EQ(ShortcutStore::current(ShortcutAction::fileCopy, *defaults),
                  (KeyShortcut{"c", command}))
            << broken;
    }
    // A stored value that is not text counts as undecodable as well.
    defaults->set(key, 42);
    EXPECT_EQ(ShortcutStore::current(ShortcutAction::fileCopy, *defaults),
              (KeyShortcut{"c", command}));
}

// fromEvent names the key and maps the modifiers, and returns nullopt where no binding can be
// stored: for F13, for é and for a modifier pressed alone.
TEST(KeyShortcutKeysTest, KeyPressBecomesStoredBinding)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<KeyShortcut> expected;
    };
    // Some rows are not one to one. Shift+Tab arrives from Qt as Key_Backtab but is stored as tab
    // with shift. Backspace is called "delete" and Delete "forwardDelete". The keypad modifier is
    // dropped, since "enter" already tells that key from "return". Arrows, F-keys and Delete gain
    // the function bit although no such modifier is in the event.
    const Case cases[] = {
        {Qt::Key_C, Qt::ControlModifier, KeyShortcut{"c", command}},
        {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, KeyShortcut{"d", shift | command}},
        {Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, KeyShortcut{"v", option | command}},
        {Qt::Key_QuoteLeft, Qt::MetaModifier, KeyShortcut{"`", control}},
        {Qt::Key_1, Qt::AltModifier, KeyShortcut{"1", option}},
        {Qt::Key_Tab, Qt::NoModifier, KeyShortcut{"tab", 0}},
        {Qt::Key_Backtab, Qt::ShiftModifier, KeyShortcut{"tab", shift}},
        {Qt::Key_Return, Qt::NoModifier, KeyShortcut{"return", 0}},
        {Qt::Key_Enter, Qt::KeypadModifier, KeyShortcut{"enter", 0}},
        {Qt::Key_Space, Qt::NoModifier, KeyShortcut{"space", 0}},
        {Qt::Key_Backspace, Qt::ControlModifier, KeyShortcut{"delete", command}},
        {Qt::Key_Escape, Qt::NoModifier, KeyShortcut{"escape", 0}},
        {Qt::Key_Delete, Qt::NoModifier, KeyShortcut{"forwardDelete", function}},
        {Qt::Key_Down, Qt::ControlModifier, KeyShortcut{"down", command | function}},
        {Qt::Key_Left, Qt::NoModifier, KeyShortcut{"left", function}},
        {Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier,
         KeyShortcut{"?", shift | command}},
        {Qt::Key_F5, Qt::NoModifier, KeyShortcut{"f5", function}},
        {Qt::Key_F13, Qt::NoModifier, std::nullopt},
        {Qt::Key_Eacute, Qt::NoModifier, std::nullopt},
        {Qt::Key_Shift, Qt::ShiftModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        // The event has no text, so the result rests on key code and modifiers alone.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(KeyShortcutKeys::fromEvent(event), c.expected) << std::hex << c.key;
    }
}

// keyEquivalent is not an exact inverse of fromEvent: "enter" gives Key_Return, the same as
// "return", and forwardDelete works without its function bit. An empty key name has no equivalent,
// whatever its modifiers.
TEST(KeyShortcutKeysTest, KeyEquivalentOfStoredBinding)
{
    struct Case {
        KeyShortcut shortcut;
        std::optional<QKeySequence> expected;
    };
    const Case cases[] = {
        {{"c", command}, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {{"return", 0}, QKeySequence(Qt::Key_Return)},
        {{"enter", 0}, QKeySequence(Qt::Key_Return)},
        {{"delete", option | command}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Backspace)},
        {{"forwardDelete", 0}, QKeySequence(Qt::Key_Delete)},
        {{"tab", shift}, QKeySequence(Qt::SHIFT | Qt::Key_Tab)},
        {{"up", command | function}, QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {{"`", control}, QKeySequence(Qt::META | Qt::Key_QuoteLeft)},
        // Several characters that name no key: the first one counts.
        {{"gx", shift | command}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G)},
        // Unknown bits are ignored.
        {{"k", 0x1 | command}, QKeySequence(Qt::CTRL | Qt::Key_K)},
        {{"", command}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyShortcutKeys::keyEquivalent(c.shortcut), c.expected)
            << c.shortcut.key.toStdString();
}

TEST(KeyShortcutKeysTest, DisplayStringsUseTheDesktopsKeyNames)
{
    // The text follows Qt's names and order, with Ctrl first, and not the stored names:
    // forwardDelete with shift and function reads "Shift+Del".
    const std::pair<KeyShortcut, QString> cases[] = {
        {{"d", shift | command}, QStringLiteral("Ctrl+Shift+D")},
        {{"1", option | command}, QStringLiteral("Ctrl+Alt+1")},
        {{"tab", 0}, QStringLiteral("Tab")},
        {{"space", 0}, QStringLiteral("Space")},
        {{"f2", function}, QStringLiteral("F2")},
        {{"forwardDelete", shift | function}, QStringLiteral("Shift+Del")},
        {{"return", 0}, QStringLiteral("Return")},
        {{"escape", 0}, QStringLiteral("Esc")},
        {{"l", command}, QStringLiteral("Ctrl+L")},
    };
    for (const auto& [shortcut, text] : cases)
        EXPECT_EQ(KeyShortcutKeys::displayString(shortcut), text) << text.toStdString();
    EXPECT_EQ(KeyShortcutKeys::keyEquivalent({"f12", function}), QKeySequence(Qt::Key_F12));
}

// No two commands share a key: every default is free of the other commands, of the keys the
// app keeps for itself and of the workspace keys.
TEST_F(ShortcutStoreTest, DefaultsConflictWithNothing)
{
    for (ShortcutAction action : allShortcutActions()) {
        // The action is passed along so that its own binding does not count as a conflict. With
        // empty defaults, all the others hold their built-in keys.
        const std::optional<QString> owner = ShortcutConflict::conflictName(
            ShortcutStore::defaultShortcut(action), action, *defaults);
        EXPECT_FALSE(owner) << rawName(action).toStdString() << " taken by "
                            << owner.value_or(QString()).toStdString();
    }
    QList<QKeySequence> fixedKeys;
    for (const FixedShortcut& fixed : FixedShortcuts::all()) {
        for (const QKeySequence& key : fixed.keys) {
            // Looked up before it is added, so a key listed twice, within one fixed shortcut or
            // across two, fails.
            EXPECT_FALSE(fixedKeys.contains(key)) << key.toString().toStdString();
            // Looks at the first key of the sequence only, and relies on the sequence not being
            // empty.
            EXPECT_FALSE(key[0].keyboardModifiers() & Qt::MetaModifier);
            fixedKeys << key;
        }
    }
}

TEST_F(ShortcutStoreTest, ConflictNamesTheFirstOwner)
{
    using A = ShortcutAction;
    // The candidate is a binding tried out for the action being edited; owner is the localised
    // name of whoever holds it, or nullopt if it is free.
    struct Case {
        KeyShortcut candidate;
        A editing;
        std::optional<QString> owner;
    };
    // Modifiers are part of the match: H with command belongs to the hidden-files toggle, while H
    // with shift and command is the default of goHome. In the same way Alt+3 is a workspace key,
    // though Ctrl+Alt+3 selects a layout. The last row shows that Ctrl+K is free, which the check
    // after the loop builds on.
    const Case cases[] = {
        // Another command's default.
        {{"d", shift | command}, A::goHome, L10n::text("shortcuts.go_desktop")},
        // The command itself is skipped.
        {{"d", shift | command}, A::goDesktop, std::nullopt},
        {{"z", command}, A::goHome, L10n::text("toolbar.undo")},
        {{"z", shift | command}, A::goHome, L10n::text("menu.redo")},
#ifndef Q_OS_MACOS
        {{"y", command}, A::goHome, L10n::text("menu.redo")},
#endif
        {{"3", option}, A::goHome, L10n::text("menu.workspace")},
        {{"h", command}, A::goHome, L10n::text("menu.toggle_hidden")},
        {{"left", option | function}, A::goHome, L10n::text("shortcuts.reserved.go_back")},
        {{"q", command}, A::fileOpen, L10n::text("menu.quit")},
        {{"k", command}, A::goHome, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutConflict::conflictName(c.candidate, c.editing, *defaults), c.owner)
            << c.candidate.key.toStdString();

    // Two other commands on one key: the earlier one is named.
    defaults->set(ShortcutStore::storageKey(A::goDocuments),
                  KeyShortcut{"k", command}.toJsonText());
    defaults->set(ShortcutStore::storageKey(A::fileCopy), KeyShortcut{"k", command}.toJsonText());
    // Only goDocuments and fileCopy hold Ctrl+K now, since goHome, the action being edited, keeps
    // its default. One name is returned even though two commands match.
    EXPECT_EQ(ShortcutConflict::conflictName({"k", command}, A::goHome, *defaults),
              L10n::text("shortcuts.go_documents"));
}

} // namespace
