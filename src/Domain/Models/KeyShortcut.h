#pragma once

#include <QString>

#include <optional>

// One key binding as the settings store it: a key and the modifier bits of the platform's event
// flags. The key is a lower-case character or one of the key names below; the bits keep their
// stored values on every platform (Command is Ctrl here, Option Alt, Control Meta). Pure value;
// any thread.
struct KeyShortcut {
    static constexpr quint64 shift = 0x20000;
    static constexpr quint64 control = 0x40000;
    static constexpr quint64 option = 0x80000;
    static constexpr quint64 command = 0x100000;
    static constexpr quint64 function = 0x800000;
    // The four main modifiers plus the function-key bit: what a key press keeps for matching.
    static constexpr quint64 matchedModifiers = shift | control | option | command | function;

    QString key;
    quint64 modifierRaw = 0;

    bool operator==(const KeyShortcut&) const = default;

    // The stored form: {"key":"c","modifierRaw":1048576} (compact, sorted keys).
    QString toJsonText() const;
    // Nothing unless `text` is a JSON object whose "key" is text and whose "modifierRaw" is an
    // unsigned integer; other members are ignored.
    static std::optional<KeyShortcut> fromJsonText(const QString& text);
};

// The named keys a binding can hold besides single characters.
namespace KeyName {
inline const QString returnKey = QStringLiteral("return");
inline const QString tab = QStringLiteral("tab");
inline const QString space = QStringLiteral("space");
inline const QString deleteKey = QStringLiteral("delete");
inline const QString escape = QStringLiteral("escape");
inline const QString enter = QStringLiteral("enter");
inline const QString forwardDelete = QStringLiteral("forwardDelete");
inline const QString left = QStringLiteral("left");
inline const QString right = QStringLiteral("right");
inline const QString down = QStringLiteral("down");
inline const QString up = QStringLiteral("up");
// "f1" to "f12": function keys, which Linux file managers bind (F2 renames, F5 reloads); stored
// like the other names, with the function-key bit the key press carries.
QString functionKey(int number);
} // namespace KeyName
