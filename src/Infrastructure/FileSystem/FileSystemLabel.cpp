#include "Infrastructure/FileSystem/FileSystemLabel.h"

#include <blkid/blkid.h>

#include <memory>

namespace FileSystemLabel {

QString read(const QByteArray& device)
{
    if (device.isEmpty())
        return {};
    const std::unique_ptr<std::remove_pointer_t<blkid_probe>, decltype(&blkid_free_probe)> probe(
        blkid_new_probe_from_filename(device.constData()), &blkid_free_probe);
    if (!probe)
        return {};
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL);
    // Safe probing gives no answer for a device that holds two file systems' marks.
    if (blkid_do_safeprobe(probe.get()) != 0)
        return {};
    const char* label = nullptr;
    if (blkid_probe_lookup_value(probe.get(), "LABEL", &label, nullptr) != 0 || !label)
        return {};
    return QString::fromUtf8(label);
}

} // namespace FileSystemLabel
