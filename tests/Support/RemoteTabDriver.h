#pragma once

#include <QStringList>

class MainWindow;
class QMimeData;
class RemoteBrowserViewModel;
class RemoteFileListView;

// Drives a remote tab through the real main window, as a user meets it.
namespace RemoteTabDriver {

// Puts `browser` in a new tab of the window's left panel; the remote list that shows it once its
// first listing has arrived, null when that does not happen within a generous bound.
RemoteFileListView* openInNewTab(MainWindow& window, RemoteBrowserViewModel* browser);

// The names the list shows, in its order.
QStringList shownNames(RemoteFileListView& view);

// Drops `files` on the list as another program's drag would; whether the list took the drag.
bool dropOn(RemoteFileListView& view, QMimeData& files);

} // namespace RemoteTabDriver
