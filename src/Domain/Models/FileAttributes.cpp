/*
 * Produces a changed copy of a properties snapshot and hashes snapshots. An edit arrives as one
 * toggle whose kind selects the field to replace; the source snapshot is left as it was, so the
 * old and new states can be compared.
 */
#include "Domain/Models/FileAttributes.h"

#include "Domain/Models/FileItem.h"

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
        // Starts from the current mode, so the other permission bits survive the edit.
        copy.posix = POSIXPermissions::from(posix.settingBit(toggle.who, toggle.bit, toggle.value));
        break;
    case FileAttributeToggle::Kind::comment:
        // Empty text becomes absent, so clearing a comment compares equal to never having had one.
        copy.finderComment = toggle.text.isEmpty() ? std::nullopt : std::optional(toggle.text);
        break;
    case FileAttributeToggle::Kind::tags: {
        copy.tagNames = toggle.names;
        QList<FileItem::TagEntry> entries;
        for (const QString& name : toggle.names) {
            // A name already present keeps its colour. With old names {Work, Home} coloured {3,
            // 5}, the new list {Home, New} gives {5, 0}, before standard names take their own
            // index. The bounds check covers a colour list shorter than the names.
            const qsizetype known = tagNames.indexOf(name);
            entries.append({name, known >= 0 && known < tagColorIndices.size()
                                      ? tagColorIndices.at(known)
                                      : 0});
        }
        copy.tagColorIndices = FileItem::colorIndices(entries);
        break;
    }
    }
    return copy;
}

size_t qHash(const FileAttributes& attributes, size_t seed) noexcept
{
    // Equal snapshots hash equal; the identifying fields spread them well enough.
    return qHashMulti(seed, attributes.url, attributes.size.value_or(-1), attributes.posix.mode,
                      attributes.isHidden, attributes.isLocked, attributes.tagNames);
}
