#pragma once

#include "Domain/Models/KeyShortcut.h"

#include <QChar>
#include <QKeySequence>

#include <optional>

class QKeyEvent;

// Between Qt's keys and the stored KeyShortcut form. Qt's Ctrl stands for Command, Alt for
// Option and Meta for Control (on macOS Qt already maps them so), and keys that carry the
// function-key flag on macOS (arrows, forward delete, F-keys, Home/End, Page Up/Down) get that
// bit here too, so that stored bindings mean the same everywhere. Pure; any thread.
namespace KeyShortcutKeys {

// The stored modifier bits of a key press of `key` with `modifiers`.
quint64 modifierBits(Qt::KeyboardModifiers modifiers, int key);

// The key's printable ASCII character (a letter in lower case), the character the key gives
// with Shift at most; nothing for named and non-ASCII keys.
std::optional<QChar> character(int key);

// The binding a key press stands for: a key name for the named keys and F1 to F12 (Shift-Tab
// arrives as Backtab and counts as "tab"), else the lower-cased printable ASCII character;
// modifiers masked to the matched ones. Nothing for any other key.
std::optional<KeyShortcut> fromEvent(const QKeyEvent& event);

// The menu key equivalent of a binding: named keys map to their keys ("enter" is Return), any
// other text gives its first character; Command, Shift, Option and Control become modifiers and
// every other bit (the function-key bit too) is ignored. Nothing for an empty key.
std::optional<QKeySequence> keyEquivalent(const KeyShortcut& shortcut);

// How a binding is shown in menus, the Shortcuts tab and the layout popover: the platform's key
// names ("Ctrl+Alt+1", "Shift+Del", "F2" here; the modifier glyphs on macOS).
QString displayString(const KeyShortcut& shortcut);

} // namespace KeyShortcutKeys
