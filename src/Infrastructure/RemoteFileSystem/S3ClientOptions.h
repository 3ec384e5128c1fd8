#pragma once

#include "Infrastructure/RemoteFileSystem/RemoteListingLimits.h"

#include <QString>

#include <optional>

// Transport and copy settings of an S3 client. The defaults are what the app uses; tests inject
// a CA bundle for their loopback server and small copy limits.
struct S3ClientOptions {
    // Extra trust anchors (PEM); absent means the system's roots. Verification is never off.
    std::optional<QString> caBundlePath;
    // Seconds without progress after which a request fails as timed out.
    int idleTimeoutSeconds = 60;
    // The largest object copied with one request; larger ones are copied in parts.
    qint64 singleCopyLimit = 5368709120;
    // Bytes per part of a multipart copy; every part but the last has exactly this size.
    qint64 copyPartSize = 1073741824;
    // A listing longer than this fails; a server that pages forever would fill the memory.
    RemoteListingLimits listingLimits{};

    bool operator==(const S3ClientOptions&) const = default;
};
