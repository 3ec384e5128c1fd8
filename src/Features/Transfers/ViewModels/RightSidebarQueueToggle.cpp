#include "Features/Transfers/ViewModels/RightSidebarQueueToggle.h"

#include "Infrastructure/Platform/UserDefaults.h"

namespace {

const QString showKey = QStringLiteral("showRightSidebar");
const QString tabKey = QStringLiteral("rightSidebarSelectedTab");
const QString queueTab = QStringLiteral("queue");

} // namespace

namespace RightSidebarQueueToggle {

void toggle(UserDefaults& defaults)
{
    if (defaults.boolean(showKey) && defaults.string(tabKey) == queueTab) {
        defaults.set(showKey, false);
        return;
    }
    defaults.set(tabKey, queueTab);
    defaults.set(showKey, true);
}

} // namespace RightSidebarQueueToggle
