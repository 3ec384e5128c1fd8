#pragma once

#include <QByteArray>
#include <QString>

// Names from outside (other programs, the file system) shown so that they cannot be misread: a
// newline inside a name must not look like two names, and a right-to-left override must not
// turn "txt.exe" around. Control and bidirectional formatting characters appear as escapes
// ("\n", "\t", "\x1B", "\u202E"), a backslash as "\\", and bytes that are not UTF-8 as "\xFF".
// Pure; any thread.
namespace UnambiguousText {

QString fromText(const QString& text);
// `bytes` read as UTF-8 where they are; every other byte as its escape.
QString fromBytes(const QByteArray& bytes);

} // namespace UnambiguousText
