#include "SecretServiceTestSession.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace {

const char* const kPassword = "tessaplume-test-keyring";

// The Secret Service's secret structure (session, parameters, value, content type).
struct ServiceSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ServiceSecret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ServiceSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(ServiceSecret)

SecretServiceTestSession::~SecretServiceTestSession()
{
    stop();
}

bool SecretServiceTestSession::start(QString* error)
{
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:dir=%1</listen>\n"
                   "  <auth>EXTERNAL</auth>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "  </policy>\n"
                   "</busconfig>\n")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();

    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(10000)) {
        *error = QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        return false;
    }
    const QDeadlineTimer busDeadline(10000);
    while (!m_bus.canReadLine() && !busDeadline.hasExpired() && m_bus.state() == QProcess::Running)
        m_bus.waitForReadyRead(100);
    const QByteArray address = m_bus.readLine().trimmed();
    if (address.isEmpty()) {
        *error = QStringLiteral("dbus-daemon gave no address: ")
                 + QString::fromUtf8(m_bus.readAllStandardError());
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    m_address = address;
    return startKeyring(error);
}

bool SecretServiceTestSession::startKeyring(QString* error)
{
    m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                     QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(10000)) {
        *error = QStringLiteral("gnome-keyring-daemon did not start: ") + m_keyring.errorString();
        return false;
    }
    // The keyring's password, read up to the end of its input.
    m_keyring.write(kPassword);
    m_keyring.closeWriteChannel();
    m_keyring.waitForBytesWritten(5000);

    // A connection of our own: the application's session-bus connection may predate the bus.
    const QString connectionName = QStringLiteral("tessaplume-secret-service-probe");
    bool registered = false;
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromUtf8(m_address), connectionName);
        const QDeadlineTimer deadline(15000);
        while (!registered && !deadline.hasExpired() && m_keyring.state() == QProcess::Running) {
            registered =
                bus.isConnected()
                && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
            if (!registered)
                QThread::msleep(100);
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (!registered)
        *error = QStringLiteral("the Secret Service did not appear on the bus");
    return registered;
}

bool SecretServiceTestSession::lock(QString* error)
{
    QDBusInterface service(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
    const QDBusMessage alias = service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    const QDBusObjectPath keyring = alias.arguments().value(0).value<QDBusObjectPath>();
    const QDBusMessage locked =
        service.call(QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{keyring}));
    if (locked.type() == QDBusMessage::ErrorMessage || keyring.path().isEmpty()) {
        *error = QStringLiteral("the keyring did not lock: ") + locked.errorMessage();
        return false;
    }
    return true;
}

bool SecretServiceTestSession::unlock(QString* error)
{
    m_keyring.terminate();
    if (!m_keyring.waitForFinished(5000)) {
        m_keyring.kill();
        m_keyring.waitForFinished(5000);
    }
    return startKeyring(error);
}

bool SecretServiceTestSession::unlockInPlace(QString* error)
{
    qDBusRegisterMetaType<ServiceSecret>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"),
                           QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"), bus);
    const QDBusMessage alias = service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    const QDBusObjectPath keyring = alias.arguments().value(0).value<QDBusObjectPath>();
    const QDBusMessage session = service.call(QStringLiteral("OpenSession"),
                                              QStringLiteral("plain"),
                                              QVariant::fromValue(QDBusVariant(QString())));
    if (session.type() == QDBusMessage::ErrorMessage || keyring.path().isEmpty()) {
        *error = QStringLiteral("no session with the keyring: ") + session.errorMessage();
        return false;
    }
    const QDBusObjectPath sessionPath = session.arguments().value(1).value<QDBusObjectPath>();
    // gnome-keyring's own interface for unlocking without its prompt.
    QDBusInterface internal(QStringLiteral("org.freedesktop.secrets"),
                            QStringLiteral("/org/freedesktop/secrets"),
                            QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                            bus);
    const ServiceSecret secret{sessionPath, {}, QByteArray(kPassword),
                               QStringLiteral("text/plain")};
    const QDBusMessage unlocked = internal.call(QStringLiteral("UnlockWithMasterPassword"),
                                                QVariant::fromValue(keyring),
                                                QVariant::fromValue(secret));
    if (unlocked.type() == QDBusMessage::ErrorMessage) {
        *error = QStringLiteral("the keyring did not unlock: ") + unlocked.errorMessage();
        return false;
    }
    return true;
}

void SecretServiceTestSession::stop()
{
    for (QProcess* process : {&m_keyring, &m_bus}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}
