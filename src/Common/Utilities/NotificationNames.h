#pragma once

#include <QString>

// The names of the notifications that carry commands and change events between the app's parts
// on the default NotificationCenter: "Tessaplume" followed by the command. Receivers subscribe to
// every post of a name and filter the object themselves; nothing is queued for receivers that do
// not exist yet. Posting and receiving happen on the main thread.
namespace NotificationName {

// Per-panel commands: the object is the target panel (see PanelNotificationObject); SearchByTag
// and LoadSmartFolder also carry user info (see NotificationUserInfoKey).
inline const QString tessaplumeToggleSearch = QStringLiteral("TessaplumeToggleSearch");
inline const QString tessaplumeQuickLook = QStringLiteral("TessaplumeQuickLook");
inline const QString tessaplumeSearchByTag = QStringLiteral("TessaplumeSearchByTag");
inline const QString tessaplumeLoadSmartFolder = QStringLiteral("TessaplumeLoadSmartFolder");

// No object: the URL-action handler has queued work for the main window.
inline const QString tessaplumeHandleURLAction = QStringLiteral("TessaplumeHandleURLAction");

// Per-panel.
inline const QString tessaplumeGoToFolder = QStringLiteral("TessaplumeGoToFolder");

// The object is a ShortcutAction's, respectively a MenuCommand's, raw value (text).
inline const QString tessaplumeRunShortcut = QStringLiteral("TessaplumeRunShortcut");
inline const QString tessaplumeRunMenuCommand = QStringLiteral("TessaplumeRunMenuCommand");

// No object.
inline const QString tessaplumeCheckForUpdates = QStringLiteral("TessaplumeCheckForUpdates");

// Per-panel file and view commands.
inline const QString tessaplumeFileCopy = QStringLiteral("TessaplumeFileCopy");
inline const QString tessaplumeFileCut = QStringLiteral("TessaplumeFileCut");
inline const QString tessaplumeFilePaste = QStringLiteral("TessaplumeFilePaste");
inline const QString tessaplumeFilePasteMove = QStringLiteral("TessaplumeFilePasteMove");
inline const QString tessaplumeFileRename = QStringLiteral("TessaplumeFileRename");
inline const QString tessaplumeFileDuplicate = QStringLiteral("TessaplumeFileDuplicate");
inline const QString tessaplumeFileMoveToTrash = QStringLiteral("TessaplumeFileMoveToTrash");
inline const QString tessaplumeFileDeleteImmediately =
    QStringLiteral("TessaplumeFileDeleteImmediately");
inline const QString tessaplumeFileOpen = QStringLiteral("TessaplumeFileOpen");
inline const QString tessaplumeFileNewFolder = QStringLiteral("TessaplumeFileNewFolder");
inline const QString tessaplumeFileShare = QStringLiteral("TessaplumeFileShare");
inline const QString tessaplumeFileCompress = QStringLiteral("TessaplumeFileCompress");
inline const QString tessaplumeFileGetInfo = QStringLiteral("TessaplumeFileGetInfo");
inline const QString tessaplumeFileRevealInFileManager =
    QStringLiteral("TessaplumeFileRevealInFileManager");
inline const QString tessaplumeToggleHidden = QStringLiteral("TessaplumeToggleHidden");
inline const QString tessaplumeSelectAll = QStringLiteral("TessaplumeSelectAll");

// No object: the deck or the sidebar favourites changed.
inline const QString tessaplumeBookmarksDidChange = QStringLiteral("TessaplumeBookmarksDidChange");

// The object is the sidebar's boxed drop record.
inline const QString tessaplumeSidebarReorderDrop = QStringLiteral("TessaplumeSidebarReorderDrop");
inline const QString tessaplumeSidebarFavoriteInsert =
    QStringLiteral("TessaplumeSidebarFavoriteInsert");

// No object.
inline const QString tessaplumeUndo = QStringLiteral("TessaplumeUndo");
inline const QString tessaplumeRedo = QStringLiteral("TessaplumeRedo");
inline const QString tessaplumeReloadPanels = QStringLiteral("TessaplumeReloadPanels");

// The object is the saved connection's id (QUuid).
inline const QString tessaplumeOpenRemoteConnection =
    QStringLiteral("TessaplumeOpenRemoteConnection");
inline const QString tessaplumeEditRemoteConnection =
    QStringLiteral("TessaplumeEditRemoteConnection");

// The object is the workspace's id (QUuid).
inline const QString tessaplumeWorkspaceSwitchTo = QStringLiteral("TessaplumeWorkspaceSwitchTo");

// No object.
inline const QString tessaplumeWorkspaceCreate = QStringLiteral("TessaplumeWorkspaceCreate");

// The object is the workspace's id (QUuid).
inline const QString tessaplumeWorkspaceDelete = QStringLiteral("TessaplumeWorkspaceDelete");
inline const QString tessaplumeWorkspaceRename = QStringLiteral("TessaplumeWorkspaceRename");

// No object.
inline const QString tessaplumeWorkspaceManage = QStringLiteral("TessaplumeWorkspaceManage");

// The object is the workspace's id (QUuid).
inline const QString tessaplumeWorkspaceLoadStartupConfig =
    QStringLiteral("TessaplumeWorkspaceLoadStartupConfig");
inline const QString tessaplumeWorkspaceSaveStartupConfig =
    QStringLiteral("TessaplumeWorkspaceSaveStartupConfig");

// No object: the settings window shows the tab chosen before posting.
inline const QString tessaplumeOpenSettingsTab = QStringLiteral("TessaplumeOpenSettingsTab");

// Object: a QList<QUrl>. The folders become items at the end of the deck's top level.
inline const QString tessaplumeAddToDeck = QStringLiteral("TessaplumeAddToDeck");
// Object: a QList<QUrl>. The window's active panel shows the first item's folder with the items
// of that folder selected ("reveal" inside the app).
inline const QString tessaplumeRevealInPanel = QStringLiteral("TessaplumeRevealInPanel");

// No object: the app is about to quit; the main window runs its quit sequence.
inline const QString tessaplumeWillTerminate = QStringLiteral("TessaplumeWillTerminate");

} // namespace NotificationName

// The keys of the only two user-info dictionaries: the tag to search for (text) with
// SearchByTag, the saved search to load (QUuid) with LoadSmartFolder.
namespace NotificationUserInfoKey {
inline const QString tagName = QStringLiteral("tagName");
inline const QString folderID = QStringLiteral("folderID");
} // namespace NotificationUserInfoKey

// Posts `name` on the default centre with no object and no user info (menu commands such as
// Undo, Check for Updates, and the workspace menu's create and manage items).
void postCommandNotification(const QString& name);
