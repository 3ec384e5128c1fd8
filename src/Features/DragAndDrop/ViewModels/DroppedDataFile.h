#pragma once

#include <QString>
#include <QUrl>

#include <variant>

class QMimeData;

// Content another program drops without a file (text, an image from a browser) becomes a new
// file in the receiving folder: "Dropped Text.txt" or "Dropped Image.png", numbered
// ("Dropped Text 2.txt") while the name is taken. The file is created exclusively, so nothing that
// exists is ever overwritten, and a failed write leaves no partial file. Main thread; the data is
// small and written at once.
namespace DroppedDataFile {

// Whether `data` holds content this can write.
bool canWrite(const QMimeData& data);

// The new file, or the reason it could not be written.
std::variant<QUrl, QString> write(const QMimeData& data, const QUrl& folder);

} // namespace DroppedDataFile
