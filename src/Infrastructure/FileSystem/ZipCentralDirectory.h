#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The central directory of a ZIP file as it is stored: each entry's name bytes, the host system
// that made it and its external attributes. The archive library reads entries well but reshapes
// their names (a backslash in a name without a slash becomes one) and does not say which system
// made an entry; this says both. Pure reading, any thread; O(entries) in time and memory.
namespace ZipCentralDirectory {

// "Version made by" hosts whose archivers separate folders with a backslash.
bool isWindowsHost(quint8 host);

struct Record {
    QByteArray name;
    // The upper byte of "version made by": 3 is Unix, 0 MS-DOS, 10 and 11 NTFS, 14 VFAT.
    quint8 host = 0;
    quint32 externalAttributes = 0;

    // The Unix mode in the upper half of the external attributes; 0 where the host keeps none.
    quint32 unixMode() const;
};

// The records of the archive at `path`, in their stored order; none when no central directory
// can be found or it runs past the file (the caller then keeps the library's reading).
std::optional<QList<Record>> read(const QString& path);

} // namespace ZipCentralDirectory
