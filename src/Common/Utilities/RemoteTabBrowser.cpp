#include "Common/Utilities/RemoteTabBrowser.h"

#include "Domain/Models/TabState.h"

RemoteTabBrowser* RemoteTabBrowser::of(const TabState& tab)
{
    return qobject_cast<RemoteTabBrowser*>(tab.remoteBrowser());
}
