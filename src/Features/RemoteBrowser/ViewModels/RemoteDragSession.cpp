/*
 * Keeps the one process-wide drag and releases it to a drop only while it is recent enough.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"

#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

RemoteDragSession& RemoteDragSession::shared()
{
    static RemoteDragSession instance;
    return instance;
}

std::optional<RemoteDragSession::Active> RemoteDragSession::consumeIfRecent(double maxAge)
{
    // Emptied before the checks, so a drag refused as too old cannot be picked up by a later drop.
    std::optional<Active> taken = std::exchange(m_active, std::nullopt);
    if (!taken)
        return std::nullopt;
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    const double age = double(taken->startedAt.msecsTo(now)) / 1000.0;
    if (maxAge > age && taken->sourceViewModel)
        return taken;
    return std::nullopt;
}
