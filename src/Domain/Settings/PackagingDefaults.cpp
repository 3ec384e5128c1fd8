#include "Domain/Settings/PackagingDefaults.h"

// Only this file sees the configured values, so changing them rebuilds one file.
#ifndef TESSAPLUME_UPDATE_FEED_URL
#define TESSAPLUME_UPDATE_FEED_URL ""
#endif
#ifndef TESSAPLUME_MANUAL_HOST
#define TESSAPLUME_MANUAL_HOST ""
#endif
#ifndef TESSAPLUME_CHECK_FOR_UPDATES
#define TESSAPLUME_CHECK_FOR_UPDATES 0
#endif

namespace PackagingDefaults {

QString updateFeedURL()
{
    return QStringLiteral(TESSAPLUME_UPDATE_FEED_URL).trimmed();
}

QString manualHost()
{
    return QStringLiteral(TESSAPLUME_MANUAL_HOST).trimmed();
}

bool checksForUpdates()
{
    return TESSAPLUME_CHECK_FOR_UPDATES != 0 && !updateFeedURL().isEmpty();
}

} // namespace PackagingDefaults
