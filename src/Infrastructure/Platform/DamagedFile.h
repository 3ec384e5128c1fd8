#pragma once

#include <QString>

// Keeps a store file that cannot be read for the user to inspect, instead of letting the next
// write replace it.
namespace DamagedFile {

// Renames `filePath` to `filePath` + ".corrupt-" + the UTC time (yyyyMMddHHmmss) and returns the
// new path, or an empty text when the rename failed.
QString moveAside(const QString& filePath);

} // namespace DamagedFile
