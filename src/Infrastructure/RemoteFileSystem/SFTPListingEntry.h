#pragma once

#include "Domain/Models/RemoteFileEntry.h"

#include <QString>

#include <libssh/sftp.h>

#include <optional>

// One row of an SFTP folder listing as libssh hands it over (the server's name, long name and
// attributes, any of them hostile or broken), turned into a remote entry. Pure; any thread.
namespace SFTPListingEntry {

// The entry for `attributes` listed in `folder` ("." for the login folder); nothing for a row
// without a name or with one RemoteEntryName refuses. The name is the text form of its bytes
// (FileNameBytes), so a name that is not valid UTF-8 keeps them. A size beyond the signed 64-bit
// range is unknown.
std::optional<RemoteFileEntry> from(const QString& folder, const sftp_attributes_struct& attributes);

} // namespace SFTPListingEntry
