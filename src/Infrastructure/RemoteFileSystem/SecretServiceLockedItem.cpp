#include "Infrastructure/RemoteFileSystem/SecretServiceLockedItem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPromise>

#include <memory>

namespace SecretServiceLockedItem {

QFuture<bool> exists(const QMap<QString, QString>& attributes)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(attributes);
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(search, 5000));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [promise](QDBusPendingCallWatcher* answered) {
            const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply =
                *answered;
            promise->addResult(!reply.isError() && reply.argumentAt<0>().isEmpty()
                               && !reply.argumentAt<1>().isEmpty());
            promise->finish();
            answered->deleteLater();
        });
    return future;
}

} // namespace SecretServiceLockedItem
