#pragma once

#include "Domain/Models/RemoteFileSystemError.h"

// Upper bounds of one folder listing as a client receives it. A server that never ends a listing,
// or pages it forever, would otherwise grow memory without bound. The defaults hold folders far
// larger than people keep; tests lower them. A plain value; any thread.
struct RemoteListingLimits {
    // Entries of the whole listing, all pages together.
    qint64 maxEntries = 1'000'000;
    // Bytes held at once: the whole listing text (FTP), one answer document (S3).
    qint64 maxBytes = 256LL * 1024 * 1024;

    // Whether a listing may go on after `entries` and `bytes` received so far.
    bool allows(qint64 entries, qint64 bytes) const
    {
        return entries <= maxEntries && bytes <= maxBytes;
    }
    // The failure of a listing past a bound, explained for the user.
    RemoteFileSystemError exceeded() const;

    bool operator==(const RemoteListingLimits&) const = default;
};
