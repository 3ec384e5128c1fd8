#include "App/MainWindowRemoteTabs.h"

#include "App/MainWindow.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/RemoteTabOpener.h"
#include "Domain/Models/RemoteConnection.h"
#include "Features/RemoteBrowser/Views/RemoteConnectionSheet.h"
#include "Infrastructure/Persistence/ModelContext.h"

#include <QPointer>
#include <QTimer>

MainWindowRemoteTabs::MainWindowRemoteTabs(MainWindow& window, ModelContext& context)
    : QObject(&window)
    , m_window(window)
    , m_context(context)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(NotificationName::tessaplumeOpenRemoteConnection, this,
                       [this](const Notification& notification) {
                           if (notification.object.typeId() == QMetaType::QUuid)
                               openConnection(notification.object.toUuid());
                       });
    center.addObserver(NotificationName::tessaplumeEditRemoteConnection, this,
                       [this](const Notification& notification) {
                           if (notification.object.typeId() == QMetaType::QUuid)
                               showEditSheet(notification.object.toUuid());
                       });
}

RemoteConnection* MainWindowRemoteTabs::connection(const QUuid& id) const
{
    try {
        const QList<RemoteConnection*> found = m_context.fetch<RemoteConnection>(
            [&id](const RemoteConnection& candidate) { return candidate.id() == id; });
        return found.isEmpty() ? nullptr : found.first();
    } catch (const std::exception&) {
        return nullptr; // an unreadable store opens nothing
    }
}

void MainWindowRemoteTabs::openConnection(const QUuid& connectionID)
{
    if (RemoteConnection* found = connection(connectionID))
        RemoteTabOpener::openOrReuseRemoteTab(*found, m_window.coordinator());
}

void MainWindowRemoteTabs::openLater(RemoteConnection& connection)
{
    QPointer<RemoteConnection> target = &connection;
    QTimer::singleShot(0, this, [this, target] {
        if (target)
            RemoteTabOpener::openOrReuseRemoteTab(*target, m_window.coordinator());
    });
}

void MainWindowRemoteTabs::showNewConnectionSheet()
{
    auto* sheet = new RemoteConnectionSheet(RemoteConnectionSheet::Mode::create, nullptr, m_context,
                                            {}, {}, &m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void MainWindowRemoteTabs::showEditSheet(const QUuid& connectionID)
{
    RemoteConnection* found = connection(connectionID);
    if (!found)
        return;
    auto* sheet = new RemoteConnectionSheet(
        RemoteConnectionSheet::Mode::editAndConnect, found, m_context,
        [this](RemoteConnection& edited) { openLater(edited); }, {}, &m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}
