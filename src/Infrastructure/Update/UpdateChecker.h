#pragma once

#include "Infrastructure/Platform/SerialQueue.h"
#include "Infrastructure/Update/FeedRequest.h"
#include "Infrastructure/Update/UpdateCheckResult.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <optional>

// Fetches the maker's version feed and compares its build with the app's. Runs on its own worker
// ("co.quenby.Tessaplume.updatechecker"); `check()` returns at once with a future that carries
// the result or an UpdateCheckError. Failures are logged under "Update".
class UpdateChecker {
public:
    // The user-defaults key of the feed address, and the address used while it is unset.
    static inline const QString feedURLKey = QStringLiteral("updateFeedURL");
    static inline const QString defaultFeedURL =
        QStringLiteral("https://tessaplume.quenby.co/version.json");

    static UpdateChecker& shared();

    // A checker of its own (tests): `request` sets trust anchors, time-out and size cap.
    explicit UpdateChecker(FeedRequest::Options request = {});

    QFuture<UpdateCheckResult> check();
    // The same check on the calling thread; throws UpdateCheckError.
    UpdateCheckResult checkNow() const;

    // The address from "updateFeedURL", or the default.
    static QUrl feedURL();

    // The app's build as an integer (an optional sign, then digits, within 64 bits), or nothing.
    static std::optional<qint64> currentBuild();
    // The app's short version, or "?".
    static QString currentVersion();
    static std::optional<qint64> parseBuild(const QString& text);

private:
    FeedRequest::Options m_request;
    SerialQueue m_queue;
};
