#pragma once

#include <QObject>
#include <QUuid>

class MainWindow;
class ModelContext;
class RemoteConnection;

// The window's side of saved remote connections: opening or bringing forward a connection's tab
// ("TessaplumeOpenRemoteConnection"), editing one and connecting from the editor
// ("TessaplumeEditRemoteConnection"), and the new-connection sheet of the toolbar.
class MainWindowRemoteTabs : public QObject {
    Q_OBJECT
public:
    MainWindowRemoteTabs(MainWindow& window, ModelContext& context);

    void showNewConnectionSheet();
    void showEditSheet(const QUuid& connectionID);
    void openConnection(const QUuid& connectionID);

private:
    RemoteConnection* connection(const QUuid& id) const;
    // On the next turn, after the sheet that asked has finished its own handling.
    void openLater(RemoteConnection& connection);

    MainWindow& m_window;
    ModelContext& m_context;
};
