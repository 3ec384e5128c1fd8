#include "Common/Utilities/KeyShortcutKeys.h"

#include <QKeyEvent>

namespace {

struct NamedKey {
    const QString& name;
    Qt::Key key;
};

// Qt key → stored name; Return and Enter stay apart so that each binding keeps its own key.
const std::array<NamedKey, 12>& namedKeys()
{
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
        return key >= Qt::Key_F1 && key <= Qt::Key_F35;
    }
}

} // namespace

namespace KeyShortcutKeys {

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
    if (key <= 0x20 || key > 0x7E)
        return std::nullopt;
    return QChar(key).toLower();
}

std::optional<KeyShortcut> fromEvent(const QKeyEvent& event)
{
    const int key = event.key();
    const quint64 modifiers = modifierBits(event.modifiers(), key) & KeyShortcut::matchedModifiers;
    for (const NamedKey& named : namedKeys()) {
        if (named.key == key)
            return KeyShortcut{named.name, modifiers};
    }
    if (std::optional<QChar> ch = character(key))
        return KeyShortcut{QString(*ch), modifiers};
    return std::nullopt;
}

std::optional<QKeySequence> keyEquivalent(const KeyShortcut& shortcut)
{
    if (shortcut.key.isEmpty())
        return std::nullopt;
    int key = 0;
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
    if (key == 0)
        key = shortcut.key.at(0).toUpper().unicode();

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

} // namespace KeyShortcutKeys
