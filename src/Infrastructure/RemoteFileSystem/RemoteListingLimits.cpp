/*
 * Builds the error for a listing past its bounds; the text shows both, the byte bound as a
 * localised size.
 */
#include "Infrastructure/RemoteFileSystem/RemoteListingLimits.h"

#include "Domain/Support/Localization.h"

#include <QLocale>

RemoteFileSystemError RemoteListingLimits::exceeded() const
{
    return RemoteFileSystemError::other(
        L10n::format(QStringLiteral("remote.error.listing_too_large %lld %@"),
                     {QString::number(maxEntries), QLocale().formattedDataSize(maxBytes)}));
}
