#pragma once

#include <QString>

// Renames a file-system item without ever replacing what stands at the target: the check and the
// rename are one atomic step where the file system allows it. Any thread.
namespace NoReplaceRename {

// 0 on success, else the errno value (EEXIST when the target exists, EXDEV across volumes).
int rename(const QString& from, const QString& to);
// The same for paths given as the file system's bytes.
int renameBytes(const QByteArray& source, const QByteArray& target);

// The system's text for an errno value.
QString errorText(int errorNumber);

} // namespace NoReplaceRename
