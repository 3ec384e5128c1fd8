#pragma once

#include <QString>

// What packaging chose when it configured the build (CMake: TESSAPLUME_UPDATE_FEED_URL,
// TESSAPLUME_MANUAL_HOST, TESSAPLUME_CHECK_FOR_UPDATES). A build that sets nothing knows no
// network address at all, so it never contacts a host on its own. These are only defaults:
// the user's own settings replace them. Constant; any thread.
namespace PackagingDefaults {

// The version feed's address (an https URL), or empty.
QString updateFeedURL();
// The https host of the online manual ("https://docs.example.org"), or empty.
QString manualHost();
// Whether the daily check starts switched on: only when packaging asked for it and gave a feed.
bool checksForUpdates();

} // namespace PackagingDefaults
