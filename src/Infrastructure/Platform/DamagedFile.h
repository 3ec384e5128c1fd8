#pragma once

#include <QString>

// Keeps a store file that cannot be read for the user to inspect, instead of letting the next
// write replace it.
namespace DamagedFile {

// The name of the `n`th kept copy of `filePath` made at this second: `filePath` + ".corrupt-" +
// the UTC time (yyyyMMddHHmmss), and "-" + `n` from the second copy on.
QString asidePath(const QString& filePath, const QString& stamp, int n);

// The UTC time of now as `asidePath` writes it.
QString stampOfNow();

// Renames `filePath` to the first free `asidePath` of this second and returns the new path, or an
// empty text when the rename failed. An earlier kept copy is never replaced.
QString moveAside(const QString& filePath);

} // namespace DamagedFile
