#pragma once

#include "Infrastructure/RemoteFileSystem/RemoteListingLimits.h"

#include <QList>
#include <QSslCertificate>

#include <chrono>

// Time limits and trust of an FTP client. The defaults are the production values; tests shorten
// them and add the certificate of their own test server as a trusted authority.
struct FTPClientOptions {
    std::chrono::milliseconds keepAliveInterval{60'000};
    std::chrono::milliseconds controlConnectTimeout{15'000};
    std::chrono::milliseconds dataConnectTimeout{5'000};
    // Longest wait for one reply on the control connection or for a send to be taken; a
    // server silent for longer counts as a dead control channel.
    std::chrono::milliseconds replyTimeout{120'000};
    // A listing or download fails when its data connection stays silent this long.
    std::chrono::milliseconds listingIdleTimeout{30'000};
    std::chrono::milliseconds downloadIdleTimeout{60'000};
    std::chrono::milliseconds reconnectPause{500};
    // After a failed reconnect, the least time before the next request tries again; requests
    // sooner fail at once with that attempt's error.
    std::chrono::milliseconds reconnectInterval{1'000};
    std::chrono::milliseconds drainDeadline{5'000};
    // Deeper folder trees than this are taken for a server that lists a folder inside itself,
    // and a recursive delete stops there.
    int maxDeleteDepth = 256;
    // A listing longer than this fails; an endless one would fill the memory.
    RemoteListingLimits listingLimits{};
    // Trusted in addition to the system's authorities; verification itself is never relaxed.
    QList<QSslCertificate> additionalCaCertificates;
};
