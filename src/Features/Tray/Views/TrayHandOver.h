#pragma once

#include <QUrl>
#include <QUuid>

#include <functional>

// How a choice in the menu-bar popover reaches the main window. Every hand-over first runs
// `close` (the popover goes away), then brings the main window forward. A folder goes through
// the URL-action handler's trusted navigation at once; a workspace or a saved connection is
// posted ("TessaplumeWorkspaceSwitchTo", "TessaplumeOpenRemoteConnection", the id as object) one
// event-loop turn later, after the window has come forward. Main thread.
namespace TrayHandOver {

void openFolder(const QUrl& folder, const std::function<void()>& close);
void switchWorkspace(const QUuid& workspaceID, const std::function<void()>& close);
void openRemoteConnection(const QUuid& connectionID, const std::function<void()>& close);

// Closes at once; one turn later asks for the Tray tab, runs `openSettingsWindow` and posts
// "TessaplumeOpenSettingsTab" so an open settings window switches to that tab.
void openTraySettings(const std::function<void()>& close,
                         const std::function<void()>& openSettingsWindow);

} // namespace TrayHandOver
