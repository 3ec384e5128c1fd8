#include "Features/Deck/Views/RemoteConnectionsChip.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/Views/DeckPopupList.h"

#include <QMenu>
#include <QTimer>

RemoteConnectionsChip::ProtocolLook RemoteConnectionsChip::protocolLook(const QString& protocolRaw)
{
    if (protocolRaw == QStringLiteral("ftp"))
        return {QStringLiteral("network"), QStringLiteral("FTP")};
    if (protocolRaw == QStringLiteral("ftps"))
        return {QStringLiteral("lock.network"), QStringLiteral("FTP+TLS")};
    if (protocolRaw == QStringLiteral("s3"))
        return {QStringLiteral("cloud"), QStringLiteral("Amazon S3")};
    return {QStringLiteral("lock.shield"), QStringLiteral("SFTP")};
}

RemoteConnectionsChip::RemoteConnectionsChip(const QList<RemoteConnection*>& connections,
                                             QWidget* parent)
    : DeckFixedChip(QStringLiteral("globe"), L10n::text("tessaplume.remote_connections.help"), 220,
                    parent)
{
    for (RemoteConnection* connection : connections)
        m_connections.append(connection);
}

void RemoteConnectionsChip::fillPopup(DeckPopupList& popup)
{
    QList<DeckPopupList::Row> rows;
    for (const QPointer<RemoteConnection>& connection : std::as_const(m_connections)) {
        if (!connection)
            continue;
        const ProtocolLook look = protocolLook(connection->protocolRaw());
        const QVariant id = QVariant::fromValue(connection->id());
        const std::optional<QUrl> openURL = connection->openURL();
        DeckPopupList::Row row;
        row.icon = SymbolIcon::icon(look.symbol);
        row.title = connection->name();
        row.trailingText = look.label;
        row.toolTip = openURL ? openURL->toString(QUrl::FullyEncoded) : connection->server();
        row.onClick = [id] {
            NotificationCenter::defaultCenter().post(
                NotificationName::tessaplumeOpenRemoteConnection, id);
        };
        QPointer<DeckPopupList> list = &popup;
        row.fillMenu = [id, list](QMenu& menu) {
            menu.addAction(SymbolIcon::icon(QStringLiteral("pencil")),
                           L10n::text("remote.context.edit"), [id, list] {
                               if (list)
                                   list->close();
                               QTimer::singleShot(0, &NotificationCenter::defaultCenter(), [id] {
                                   NotificationCenter::defaultCenter().post(
                                       NotificationName::tessaplumeEditRemoteConnection, id);
                               });
                           });
        };
        rows.append(row);
    }
    popup.setRows(rows, L10n::text("tessaplume.remote_connections.empty"));
}
