/*
 * Fills a tray section with one row per remote connection and routes what the user does on a row.
 * setConnections() has makeRow() build a fresh widget for each connection and hands the whole set
 * to the section. A click leads to the activation callback; a context request opens the menu from
 * makeContextMenu(), whose action posts a notification. Both carry the connection's id alone.
 */
#include "Features/Tray/Views/RemoteConnectionsMenuGroup.h"

#include "Common/UI/ElidedLabel.h"
#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Support/Localization.h"
#include "Features/Tray/ViewModels/RemoteProtocolBadge.h"
#include "Features/Tray/Views/TrayClickableRow.h"
#include "Features/Tray/Views/TraySection.h"
#include "Features/Tray/Views/TraySymbolLabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

RemoteConnectionsMenuGroup::RemoteConnectionsMenuGroup(bool alwaysExpanded, Activate onActivate,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_onActivate(std::move(onActivate))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_section =
        new TraySection(QStringLiteral("network"),
                           L10n::text("tessaplume.remote_connections.label"), alwaysExpanded, this);
    layout->addWidget(m_section);
}

void RemoteConnectionsMenuGroup::setConnections(const QList<RemoteConnection*>& connections)
{
    // An empty list is passed on too, not skipped, so that rows of removed connections do not stay
    // behind.
    QList<QWidget*> rows;
    for (const RemoteConnection* connection : connections)
        rows.append(makeRow(*connection));
    m_section->setRows(rows);
}

void RemoteConnectionsMenuGroup::setAlwaysExpanded(bool alwaysExpanded)
{
    m_section->setAlwaysExpanded(alwaysExpanded);
}

QMenu* RemoteConnectionsMenuGroup::makeContextMenu(const QUuid& connectionID, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The row opens the menu with popup(), which returns at once, so no caller is left to delete
    // it after use.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu->addAction(SymbolIcon::icon(QStringLiteral("pencil")),
                                    L10n::text("remote.context.edit"));
    QObject::connect(edit, &QAction::triggered, menu, [connectionID] {
        NotificationCenter::defaultCenter().post(NotificationName::tessaplumeEditRemoteConnection,
                                                 QVariant::fromValue(connectionID));
    });
    return menu;
}

QWidget* RemoteConnectionsMenuGroup::makeRow(const RemoteConnection& connection)
{
    TrayClickableRow* row = TraySection::makeRow();
    row->setObjectName(QStringLiteral("connectionRow"));
    // Relies on TraySection::makeRow() giving its row a box layout; with another layout type this
    // cast would be invalid.
    auto* layout = static_cast<QBoxLayout*>(row->layout());
    const RemoteProtocolBadge badge = RemoteProtocolBadge::forProtocolRaw(connection.protocolRaw());

    auto* icon = new TraySymbolLabel(badge.symbol, 12, 16, {}, row);
    icon->setObjectName(QStringLiteral("protocolIcon"));
    layout->addWidget(icon);
    auto* name = new ElidedLabel(connection.name(), row);
    name->setObjectName(QStringLiteral("name"));
    QFont font = name->font();
    font.setPixelSize(13);
    name->setFont(font);
    // The stretch gives the name all spare width and so pushes the protocol label to the trailing
    // edge.
    layout->addWidget(name, 1);
    layout->addSpacing(4);
    auto* label = new QLabel(badge.label, row);
    label->setObjectName(QStringLiteral("protocolLabel"));
    label->setTextFormat(Qt::PlainText);
    QFont labelFont = label->font();
    labelFont.setPixelSize(10);
    label->setFont(labelFont);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);

    const std::optional<QUrl> address = connection.openURL();
    // Tooltips read markup; the address and the server are outside text, so they are escaped.
    const QString tip = address ? address->toString() : connection.server();
    // The qt element forces rich text. Left to guess, Qt could take the text as plain and show an
    // escaped ampersand as its entity.
    row->setToolTip(QStringLiteral("<qt>") + tip.toHtmlEscaped() + QStringLiteral("</qt>"));

    // Copied by value, so neither handler depends on the connection object still existing when the
    // user clicks.
    const QUuid id = connection.id();
    // Called without a test: the constructor must be given a callback that is not empty.
    connect(row, &TrayClickableRow::clicked, this, [this, id] { m_onActivate(id); });
    // The row is both the context of the connection and the parent of the menu, so a rebuild that
    // deletes the row takes an open menu with it.
    connect(row, &TrayClickableRow::contextRequested, row,
            [row, id](const QPoint& position) { makeContextMenu(id, row)->popup(position); });
    return row;
}
