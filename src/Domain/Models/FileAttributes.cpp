#include "Domain/Models/FileAttributes.h"

#include <QHashFunctions>

FileAttributes FileAttributes::applying(const FileAttributeToggle& toggle) const
{
    FileAttributes copy = *this;
    switch (toggle.kind) {
    case FileAttributeToggle::Kind::hidden:
        copy.isHidden = toggle.value;
        break;
    case FileAttributeToggle::Kind::hiddenExtension:
        copy.hasHiddenExtension = toggle.value;
        break;
    case FileAttributeToggle::Kind::locked:
        copy.isLocked = toggle.value;
        break;
    case FileAttributeToggle::Kind::permission:
        copy.posix = POSIXPermissions::from(posix.settingBit(toggle.who, toggle.bit, toggle.value));
        break;
    }
    return copy;
}

size_t qHash(const FileAttributes& attributes, size_t seed) noexcept
{
    // Equal snapshots hash equal; the identifying fields spread them well enough.
    return qHashMulti(seed, attributes.url, attributes.size.value_or(-1), attributes.posix.mode,
                      attributes.isHidden, attributes.isLocked, attributes.tagNames);
}
