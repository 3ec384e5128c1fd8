#pragma once

#include <QString>

// The rules that turn a typed or imported theme name into the name of a theme file and folder.
// Every name passes `isSafeName` before it becomes a path. Pure; any thread.
namespace ThemeNaming {

// Names beginning with this belong to the hidden snapshot of the applied theme.
inline const QString reservedPrefix = QStringLiteral("system_applied_theme_");

// A longer name is cut (at a character boundary) to this many UTF-8 bytes.
inline constexpr qsizetype maxNameBytes = 200;

// A name that can be one path component of the themes folder: not empty, not "." or "..", no
// leading dot (hidden files are the store's own), no "/", no control characters, at most
// `maxNameBytes` UTF-8 bytes.
bool isSafeName(const QString& name);

// A typed name for saving: trimmed, every "/" and ":" made "-", cut to `maxNameBytes`.
QString cleanedTypedName(const QString& typed);

// `text` cut to at most `maxBytes` UTF-8 bytes without splitting a character.
QString truncatedToBytes(const QString& text, qsizetype maxBytes);

// The name an imported bundle's theme gets: trimmed, "/" and ":" made "-", control characters
// and leading dots removed, cut to 200 characters and `maxNameBytes`, trimmed again; the
// default name when no letter or digit is left.
QString importBaseName(const QString& raw, const QString& defaultName);

} // namespace ThemeNaming
