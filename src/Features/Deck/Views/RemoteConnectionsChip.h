#pragma once

#include "Domain/Models/RemoteConnection.h"
#include "Features/Deck/Views/DeckFixedChip.h"

#include <QList>
#include <QPointer>

// The deck's saved-servers chip: its popup lists the servers in the order given; a click asks the
// window to open the server ("TessaplumeOpenRemoteConnection"), the row's menu to edit it
// ("TessaplumeEditRemoteConnection", posted on a later turn), both with the server's id.
class RemoteConnectionsChip : public DeckFixedChip {
    Q_OBJECT

public:
    struct ProtocolLook {
        QString symbol;
        QString label;
        bool operator==(const ProtocolLook&) const = default;
    };
    // By stored protocol name; an unknown name looks like SFTP.
    static ProtocolLook protocolLook(const QString& protocolRaw);

    explicit RemoteConnectionsChip(const QList<RemoteConnection*>& connections,
                                   QWidget* parent = nullptr);

protected:
    void fillPopup(DeckPopupList& popup) override;

private:
    QList<QPointer<RemoteConnection>> m_connections;
};
