#pragma once

#include "Domain/Models/RemoteFileEntry.h"

#include <QList>

// The order of remote listings: folders first, then by name, stable.
namespace RemoteListingOrder {

// Natural name order, numbers by value ("file2" before "file10"): FTP and SFTP listings.
void sortStandard(QList<RemoteFileEntry>& entries);

// Case-insensitive name order: S3 listings.
void sortCaseInsensitive(QList<RemoteFileEntry>& entries);

} // namespace RemoteListingOrder
