#pragma once

#include "Infrastructure/Platform/SerialQueue.h"
#include "Infrastructure/Update/FeedRequest.h"
#include "Infrastructure/Update/UpdateCheckResult.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <optional>

// Fetches the version feed named by "updateFeedURL" and compares its build with the app's. Runs
// on its own worker ("co.quenby.Tessaplume.updatechecker"); `check()` returns at once with a
// future that carries the result or an UpdateCheckError. Failures are logged under "Update".
// A feed may only send users to a download page on its own host over https: anything else is
// refused, so whoever answers for the feed cannot point the app at any page they like.
class UpdateChecker {
public:
    static UpdateChecker& shared();

    // A checker of its own (tests): `request` sets trust anchors, time-out and size cap.
    explicit UpdateChecker(FeedRequest::Options request = {});

    QFuture<UpdateCheckResult> check();
    // The same check on the calling thread; throws UpdateCheckError.
    UpdateCheckResult checkNow() const;

    // The address stored in "updateFeedURL" (packaging's, or the user's); empty when none is set.
    static QUrl feedURL();
    // Whether `download` may be opened for a feed read from `feed`: https on the feed's host.
    static bool isTrustedDownload(const QUrl& download, const QUrl& feed);

    // The app's build as an integer (an optional sign, then digits, within 64 bits), or nothing.
    static std::optional<qint64> currentBuild();
    // The app's short version, or "?".
    static QString currentVersion();
    static std::optional<qint64> parseBuild(const QString& text);

private:
    FeedRequest::Options m_request;
    SerialQueue m_queue;
};
