/*
 * Converts one libssh directory entry into a RemoteFileEntry, or into nothing when its name is
 * missing or not acceptable; attributes the server did not flag as present stay unset.
 */
#include "Infrastructure/RemoteFileSystem/SFTPListingEntry.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/RemoteFileSystem/RemoteEntryName.h"

#include <limits>

namespace {

QString joinedPath(const QString& folder, const QString& name)
{
    // Entries of "." keep a relative path, the bare name; "/" and "etc" give "/etc", without a
    // doubled slash.
    if (folder == QLatin1String("."))
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

namespace SFTPListingEntry {

std::optional<RemoteFileEntry> from(const QString& folder, const sftp_attributes_struct& attributes)
{
    if (!attributes.name)
        return std::nullopt;
    RemoteFileEntry entry;
    // The name's own bytes, decoded where they are text, reach every later request unchanged.
    entry.name = FileNameBytes::toText(attributes.name);
    if (!RemoteEntryName::isAcceptable(entry.name))
        return std::nullopt;
    entry.path = joinedPath(folder, entry.name);
    // The top four mode bits hold the file type: 0x41ED (octal 40755) masks to 0x4000, a
    // directory. A symbolic link, 0xA000, does not count as one, whatever it points to.
    if (attributes.flags & SSH_FILEXFER_ATTR_PERMISSIONS)
        entry.isDirectory = (attributes.permissions & 0xF000) == 0x4000;
    else
        entry.isDirectory = attributes.longname && attributes.longname[0] == 'd';
    // A size beyond the signed range is left unset, as the cast would turn it negative.
    if ((attributes.flags & SSH_FILEXFER_ATTR_SIZE)
        && attributes.size <= quint64(std::numeric_limits<qint64>::max()))
        entry.size = qint64(attributes.size);
    if (attributes.flags & SSH_FILEXFER_ATTR_ACMODTIME)
        entry.modifiedAt = QDateTime::fromSecsSinceEpoch(attributes.mtime, Qt::UTC);
    return entry;
}

} // namespace SFTPListingEntry
