#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>

class TraySection;
class QMenu;
class RemoteConnection;

// The menu-bar popover's section of saved remote connections: one row per connection, in the
// order given, with its protocol's symbol and label and its name; the tooltip is the connection's
// address (its server when no address can be formed). A click hands the connection's id to
// `onActivate`; the row's context menu posts "TessaplumeEditRemoteConnection" with the id at
// once, without closing the popover. Main thread.
class RemoteConnectionsMenuGroup : public QWidget {
    Q_OBJECT
public:
    using Activate = std::function<void(const QUuid&)>;

    RemoteConnectionsMenuGroup(bool alwaysExpanded, Activate onActivate, QWidget* parent = nullptr);

    // Rebuilds the rows; the open state of the section stays.
    void setConnections(const QList<RemoteConnection*>& connections);
    void setAlwaysExpanded(bool alwaysExpanded);

    TraySection* section() const { return m_section; }

    // A row's context menu: the one edit entry. Deletes itself when closed.
    static QMenu* makeContextMenu(const QUuid& connectionID, QWidget* parent);

private:
    QWidget* makeRow(const RemoteConnection& connection);

    Activate m_onActivate;
    TraySection* m_section = nullptr;
};
