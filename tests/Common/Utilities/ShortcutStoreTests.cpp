#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr quint64 shift = KeyShortcut::shift;
constexpr quint64 control = KeyShortcut::control;
constexpr quint64 option = KeyShortcut::option;
constexpr quint64 command = KeyShortcut::command;
constexpr quint64 function = KeyShortcut::function;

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

TEST_F(ShortcutStoreTest, BuiltInDefaults)
{
    using A = ShortcutAction;
    const std::pair<A, KeyShortcut> expected[] = {
        {A::switchPanel, {"tab", 0}},
        {A::switchPanelReverse, {"tab", shift}},
        {A::toggleSidebar, {"s", option | command}},
        {A::layoutSingle, {"`", control}},
        {A::layoutDual, {"1", control}},
        {A::layoutTripleHorizontal, {"2", control}},
        {A::layoutDualVertical, {"3", control}},
        {A::layoutTripleVertical, {"4", control}},
        {A::layoutLeftOneRightTwo, {"5", control}},
        {A::layoutLeftTwoRightOne, {"6", control}},
        {A::layoutTopOneBottomTwo, {"7", control}},
        {A::layoutTopTwoBottomOne, {"8", control}},
        {A::layoutQuad, {"9", control}},
        {A::layoutSixPanel, {"0", control}},
        {A::goHome, {"h", shift | command}},
        {A::goDocuments, {"o", shift | command}},
        {A::goDesktop, {"d", shift | command}},
        {A::goDownloads, {"l", option | command}},
        {A::goApplications, {"a", shift | command}},
        {A::goUtilities, {"u", shift | command}},
        {A::goLibrary, {"l", shift | command}},
        {A::goICloud, {"i", shift | command}},
        {A::goToFolder, {"g", shift | command}},
        {A::fileCopy, {"c", command}},
        {A::fileCut, {"x", command}},
        {A::filePaste, {"v", command}},
        {A::filePasteMove, {"v", option | command}},
        {A::fileRename, {"return", 0}},
        {A::fileDuplicate, {"d", command}},
        {A::fileMoveToTrash, {"delete", command}},
        {A::fileDeleteImmediately, {"delete", option | command}},
        {A::fileOpen, {"o", command}},
    };
    ASSERT_EQ(std::size(expected), allShortcutActions().size());
    for (const auto& [action, shortcut] : expected) {
        EXPECT_EQ(ShortcutStore::defaultShortcut(action), shortcut)
            << rawName(action).toStdString();
        EXPECT_EQ(ShortcutStore::current(action, *defaults), shortcut);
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

    for (const char* broken : {"{", R"({"key":"k"})", R"({"key":"k","modifierRaw":-4})"}) {
        defaults->set(key, QString::fromUtf8(broken));
        EXPECT_EQ(ShortcutStore::current(ShortcutAction::fileCopy, *defaults),
                  (KeyShortcut{"c", command}))
            << broken;
    }
    defaults->set(key, 42);
    EXPECT_EQ(ShortcutStore::current(ShortcutAction::fileCopy, *defaults),
              (KeyShortcut{"c", command}));
}

TEST(KeyShortcutKeysTest, KeyPressBecomesStoredBinding)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<KeyShortcut> expected;
    };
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
        {Qt::Key_F5, Qt::NoModifier, std::nullopt},
        {Qt::Key_Eacute, Qt::NoModifier, std::nullopt},
        {Qt::Key_Shift, Qt::ShiftModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(KeyShortcutKeys::fromEvent(event), c.expected) << std::hex << c.key;
    }
}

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

} // namespace
