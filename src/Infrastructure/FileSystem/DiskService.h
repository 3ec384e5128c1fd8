#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The desktop's disk service (udisks2 on the system bus), which knows what the kernel's mount
// table does not: a file system's label and whether its drive can be ejected, and which unmounts
// and ejects for the user. Every call blocks on the bus (run it off the main thread); any thread.
// Without a bus or the service the queries give nothing.
namespace DiskService {

// What the service says about the drive of a device; absent where it says nothing.
struct DriveTraits {
    std::optional<bool> ejectable;
    std::optional<bool> removable;
    // A device of the system itself (udisks2's HintSystem), which a user does not eject.
    std::optional<bool> system;
};

// The label of the file system on `device` ("/dev/sdb1"); empty when it has none or the service
// does not know the device.
QString label(const QByteArray& device);

// The traits of the drive that holds `device`; none when the service does not know the device.
std::optional<DriveTraits> driveTraits(const QByteArray& device);

// Unmounts the file system on `device`, then ejects its drive when the drive can be ejected.
// Throws VolumeError: notEjectable when the service knows no such device, serviceUnavailable
// without the service, refused with the service's message.
void unmountAndEject(const QByteArray& device);

} // namespace DiskService
