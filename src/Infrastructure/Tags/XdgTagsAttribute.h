#pragma once

#include <QByteArray>
#include <QStringList>

// The freedesktop tags attribute "user.xdg.tags" that other Linux file managers and desktop
// search read and write: the tag names as UTF-8, separated by commas. Pure functions; any thread.
namespace XdgTagsAttribute {

// The attribute's name without the "user." namespace, as ExtendedAttributes takes it.
inline constexpr const char* name = "xdg.tags";

// The names in stored order, trimmed; empty names are dropped.
QStringList parse(const QByteArray& value);

// The value for `names`. A name holding a comma cannot be written in this form and is left out,
// as is a name that is empty once trimmed.
QByteArray encode(const QStringList& names);

} // namespace XdgTagsAttribute
