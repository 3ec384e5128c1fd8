#pragma once

#include "Domain/Models/AppVersionInfo.h"

#include <optional>

// The outcome of a successful check: the app is up to date, or the feed names a greater build.
struct UpdateCheckResult {
    enum class Kind { upToDate, updateAvailable };

    Kind kind = Kind::upToDate;
    qint64 currentBuild = 0;
    // The feed's record; present for `updateAvailable`.
    std::optional<AppVersionInfo> info;

    bool operator==(const UpdateCheckResult&) const = default;
};
