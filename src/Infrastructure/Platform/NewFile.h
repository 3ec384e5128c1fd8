#pragma once

#include <QByteArray>
#include <QString>

// A new file written whole at a path given in the app's text form (FileNameBytes): made
// exclusively, so never over an item nor through a link, and reached by the path's bytes, which
// QFile would take for their text. Blocking; any thread.
namespace NewFile {

// Writes `contents` into a new file at `path`; 0 on success, else the errno value (EEXIST when
// something stands there). A file that could not be written whole is removed again.
int write(const QString& path, const QByteArray& contents);

} // namespace NewFile
