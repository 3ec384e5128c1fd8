/*
 * Translates between Qt key events, the stored `KeyShortcut` form and what is shown or registered
 * as a key sequence. `fromEvent` makes the stored form out of a key name and modifier bits,
 * `keyEquivalent` leads back to a Qt sequence, and `displayString` produces text for the user,
 * outside macOS by way of `keyEquivalent`. Both directions share the `namedKeys` table and must
 * agree on the modifier mapping, or a recorded shortcut would come back as another key.
 */
#include "Common/Utilities/KeyShortcutKeys.h"

#include <QHash>
#include <QKeyEvent>

namespace {

// `name` is a reference, so the string it is bound to must live as long as the table.
struct NamedKey {
    const QString& name;
    Qt::Key key;
};

// Qt key → stored name; Return and Enter stay apart so that each binding keeps its own key.
const std::array<NamedKey, 12>& namedKeys()
{
    // Two rows share the name `tab` because Qt reports Shift+Tab as Key_Backtab. The Key_Tab row
    // must stay first: the search by name in `keyEquivalent` stops there, so a stored Shift+Tab
    // becomes Shift with Key_Tab.
    static const std::array<NamedKey, 12> keys{{
        {KeyName::returnKey, Qt::Key_Return},
        {KeyName::tab, Qt::Key_Tab},
        {KeyName::tab, Qt::Key_Backtab},
        {KeyName::space, Qt::Key_Space},
        {KeyName::deleteKey, Qt::Key_Backspace},
        {KeyName::escape, Qt::Key_Escape},
        {KeyName::enter, Qt::Key_Enter},
        {KeyName::forwardDelete, Qt::Key_Delete},
        {KeyName::left, Qt::Key_Left},
        {KeyName::right, Qt::Key_Right},
        {KeyName::down, Qt::Key_Down},
        {KeyName::up, Qt::Key_Up},
    }};
    return keys;
}

bool carriesFunctionFlag(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Help:
        return true;
    default:
        // Relies on Qt numbering F1 to F35 without gaps.
        return key >= Qt::Key_F1 && key <= Qt::Key_F35;
    }
}

} // namespace

namespace KeyShortcutKeys {

// Control maps to `command` and Meta to `control`, which fits macOS, where Qt by default swaps the
// two. Modifiers without a line here, such as the keypad flag, are dropped. Ctrl+Shift+Left gives
// `shift`, `command` and, because of the key itself, `function`.
quint64 modifierBits(Qt::KeyboardModifiers modifiers, int key)
{
    quint64 bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= KeyShortcut::shift;
    if (modifiers & Qt::ControlModifier)
        bits |= KeyShortcut::command;
    if (modifiers & Qt::AltModifier)
        bits |= KeyShortcut::option;
    if (modifiers & Qt::MetaModifier)
        bits |= KeyShortcut::control;
    if (carriesFunctionFlag(key))
        bits |= KeyShortcut::function;
    return bits;
}

std::optional<QChar> character(int key)
{
    // Qt's codes for these keys equal their ASCII characters, with letters in upper case: Key_D is
    // 0x44 and becomes "d". Space (0x20) is left out because it has a name in the table.
    if (key <= 0x20 || key > 0x7E)
        return std::nullopt;
    return QChar(key).toLower();
}

// Tries names, then F1 to F12, then printable ASCII. Anything else gives nothing, for example F13
// or a modifier pressed alone.
std::optional<KeyShortcut> fromEvent(const QKeyEvent& event)
{
    const int key = event.key();
    const quint64 modifiers = modifierBits(event.modifiers(), key) & KeyShortcut::matchedModifiers;
    for (const NamedKey& named : namedKeys()) {
        if (named.key == key)
            return KeyShortcut{named.name, modifiers};
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return KeyShortcut{KeyName::functionKey(key - Qt::Key_F1 + 1), modifiers};
    if (std::optional<QChar> ch = character(key))
        return KeyShortcut{QString(*ch), modifiers};
    return std::nullopt;
}

std::optional<QKeySequence> keyEquivalent(const KeyShortcut& shortcut)
{
    if (shortcut.key.isEmpty())
        return std::nullopt;
    int key = 0;
    // Enter becomes Return here, so both stored names yield the same sequence and the difference
    // cannot be read back from it.
    if (shortcut.key == KeyName::enter) {
        key = Qt::Key_Return;
    } else {
        for (const NamedKey& named : namedKeys()) {
            if (named.name == shortcut.key) {
                key = named.key;
                break;
            }
        }
    }
    // Skipped once a name has matched. For F5 the loop stops after number 5 with Key_F1 + 4, the
    // reverse of the arithmetic in `fromEvent`.
    for (int number = 1; key == 0 && number <= 12; ++number) {
        if (shortcut.key == KeyName::functionKey(number))
            key = Qt::Key_F1 + number - 1;
    }
    // What remains is taken as a single character, so "d" becomes 0x44, which is Key_D. Only the
    // first character counts; the check for an empty key above makes `at(0)` valid.
    if (key == 0)
        key = shortcut.key.at(0).toUpper().unicode();

    // Reverses `modifierBits`. The `function` bit is not carried over, since Qt has no modifier
    // for it here.
    Qt::KeyboardModifiers modifiers;
    if (shortcut.modifierRaw & KeyShortcut::command)
        modifiers |= Qt::ControlModifier;
    if (shortcut.modifierRaw & KeyShortcut::shift)
        modifiers |= Qt::ShiftModifier;
    if (shortcut.modifierRaw & KeyShortcut::option)
        modifiers |= Qt::AltModifier;
    if (shortcut.modifierRaw & KeyShortcut::control)
        modifiers |= Qt::MetaModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

QString displayString(const KeyShortcut& shortcut)
{
#ifdef Q_OS_MACOS
    // The symbols are added in the order macOS menus use: Control, Option, Shift, Command.
    QString text;
    if (shortcut.modifierRaw & KeyShortcut::control)
        text += QChar(0x2303);
    if (shortcut.modifierRaw & KeyShortcut::option)
        text += QChar(0x2325);
    if (shortcut.modifierRaw & KeyShortcut::shift)
        text += QChar(0x21E7);
    if (shortcut.modifierRaw & KeyShortcut::command)
        text += QChar(0x2318);
    static const QHash<QString, QString> glyphs{{KeyName::returnKey, QString(QChar(0x21A9))},
                                                {KeyName::tab, QString(QChar(0x21E5))},
                                                {KeyName::space, QStringLiteral("Space")},
                                                {KeyName::deleteKey, QString(QChar(0x232B))},
                                                {KeyName::escape, QString(QChar(0x238B))},
                                                {KeyName::enter, QString(QChar(0x2324))},
                                                {KeyName::forwardDelete, QString(QChar(0x2326))},
                                                {KeyName::left, QString(QChar(0x2190))},
                                                {KeyName::right, QString(QChar(0x2192))},
                                                {KeyName::down, QString(QChar(0x2193))},
                                                {KeyName::up, QString(QChar(0x2191))}};
    // A key without a glyph is shown in upper case, so "d" with `command` ends in "D".
    return text + glyphs.value(shortcut.key, shortcut.key.toUpper());
#else
    // The desktop's own form ("Ctrl+Shift+D", "Del", "F2"), as its menus show keys.
    const std::optional<QKeySequence> sequence = keyEquivalent(shortcut);
    // An empty key has no sequence and gives empty text.
    return sequence ? sequence->toString(QKeySequence::NativeText) : QString();
#endif
}

} // namespace KeyShortcutKeys
