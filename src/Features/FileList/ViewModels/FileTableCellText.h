#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/FileListColumn.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The texts of the file table's cells, which the column fitting measures too. Any thread, but
// `kind` (and `text` of the kind column) on the main thread only, which caches descriptions.
namespace FileTableCellText {

// The placeholder for a missing size or date, looked up as a text key.
QString missing();
// A byte count the way every size is shown (`DataSizeText`).
QString byteCount(qint64 bytes);
// Medium date and short time in the user's locale.
QString date(const QDateTime& date);
// The content type's description; "Folder" or "File" without one.
QString kind(const FileItem& item);
QString size(const FileItem& item);
// The folder an item lies in, with the home folder written "~": what tells search results of the
// same name apart.
QString folder(const FileItem& item);
// The folder a trashed item came from, written like `folder`; empty when the Trash does not say.
QString originalFolder(const FileItem& item);

// The text of one cell; empty for the tags column, which shows dots.
QString text(const FileItem& item, FileListColumn column);

// The tooltip of the name cell: the file name as shown (for a launcher the file's, not its
// Name), and for a name that is not valid UTF-8 what its escapes mean.
QString nameToolTip(const FileItem& item);

} // namespace FileTableCellText
