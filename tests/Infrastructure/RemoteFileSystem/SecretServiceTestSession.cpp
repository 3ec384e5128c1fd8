#include "SecretServiceTestSession.h"

#include "Support/TestServerFolder.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString secretsService = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QByteArray keyringPassword = "tessaplume-test-keyring";

// A secret as the Secret Service carries it: its session, the algorithm's parameters, the value
// and its content type.
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(Secret)

namespace {

QDBusMessage callService(const QString& interface, const QString& method,
                         const QVariantList& arguments, const QString& path = secretsPath)
{
    QDBusMessage call = QDBusMessage::createMethodCall(secretsService, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
}

// The keyring of the whole process, started by the first session and ended with the process.
QProcess& keyringDaemon()
{
    static struct Daemon {
        ~Daemon()
        {
            process.kill();
            process.waitForFinished(5000);
        }
        QProcess process;
    } daemon;
    return daemon.process;
}

// Whether the bus names the process's keyring daemon as the Secret Service.
bool serviceIsOurs()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus->isServiceRegistered(secretsService)
           && bus->servicePid(secretsService).value() == keyringDaemon().processId();
}

bool startDaemon(QString* error)
{
    QProcess& daemon = keyringDaemon();
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It ends with the test process, however that ends.
    daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The keyring's password, read up to the end of its input: a file, whose end no other
    // process can hold back as it could a pipe's.
    static QTemporaryDir folder;
    const QString password = folder.filePath(QStringLiteral("keyring-password"));
    QFile file(password);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(keyringPassword) < 0) {
        *error = QStringLiteral("cannot write the keyring's password");
        return false;
    }
    file.close();
    daemon.setStandardInputFile(password);
    // Its keyrings live as long as it does: out of the home, which each test finds empty.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    daemon.setProcessEnvironment(environment);
    // Its control socket goes in a folder of its own, not in the test's runtime folder, whose
    // path lies in the build folder and may be too long for a socket address.
    static const std::unique_ptr<QTemporaryDir> sockets = makeTestSocketFolder();
    if (!sockets->isValid()) {
        *error = QStringLiteral("no folder for the keyring's sockets: ") + sockets->errorString();
        return false;
    }
    daemon.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                  QStringLiteral("--components=secrets"),
                  QStringLiteral("--control-directory=") + sockets->path()});
    if (!daemon.waitForStarted(10000)) {
        *error = QStringLiteral("gnome-keyring-daemon did not start: ") + daemon.errorString();
        return false;
    }
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && daemon.state() == QProcess::Running) {
        if (serviceIsOurs())
            return true;
        QThread::msleep(50);
    }
    *error = QStringLiteral("the Secret Service did not appear on the bus");
    return false;
}

// The default keyring's object; empty with `error` set when the service names none.
QDBusObjectPath defaultCollection(QString* error)
{
    const QDBusMessage alias = callService(QStringLiteral("org.freedesktop.Secret.Service"),
                                           QStringLiteral("ReadAlias"), {QStringLiteral("default")});
    const QDBusObjectPath collection = alias.arguments().value(0).value<QDBusObjectPath>();
    if (alias.type() == QDBusMessage::ErrorMessage || collection.path().isEmpty()
        || collection.path() == u"/")
        *error = QStringLiteral("no default keyring: ") + alias.errorMessage();
    return collection;
}

} // namespace

SecretServiceTestSession::~SecretServiceTestSession()
{
    stop();
}

bool SecretServiceTestSession::start(QString* error)
{
    if (keyringDaemon().state() == QProcess::NotRunning)
        return startDaemon(error);
    if (!serviceIsOurs()) {
        *error = QStringLiteral("the keyring daemon left the bus");
        return false;
    }
    return true;
}

void SecretServiceTestSession::stop()
{
    if (!m_locked)
        return;
    QString error;
    if (!unlock(&error))
        qWarning("the test keyring stays locked: %s", qPrintable(error));
}

bool SecretServiceTestSession::lock(QString* error)
{
    const QDBusObjectPath collection = defaultCollection(error);
    if (!error->isEmpty())
        return false;
    const QDBusMessage locked =
        callService(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"),
                    {QVariant::fromValue(QList<QDBusObjectPath>{collection})});
    if (locked.type() == QDBusMessage::ErrorMessage) {
        *error = QStringLiteral("the keyring did not lock: ") + locked.errorMessage();
        return false;
    }
    m_locked = true;
    return true;
}

bool SecretServiceTestSession::unlock(QString* error)
{
    const QDBusObjectPath collection = defaultCollection(error);
    if (!error->isEmpty())
        return false;
    // The password travels in a session without encryption: the bus is the test's own.
    const QDBusMessage session =
        callService(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"),
                    {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    const QDBusObjectPath sessionPath = session.arguments().value(1).value<QDBusObjectPath>();
    if (session.type() == QDBusMessage::ErrorMessage || sessionPath.path().isEmpty()) {
        *error = QStringLiteral("no session with the keyring: ") + session.errorMessage();
        return false;
    }
    qDBusRegisterMetaType<Secret>();
    const Secret password{sessionPath, {}, keyringPassword, QStringLiteral("text/plain")};
    // gnome-keyring's own way to unlock without its prompt, which no one could answer here.
    const QDBusMessage unlocked = callService(
        QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"),
        {QVariant::fromValue(collection), QVariant::fromValue(password)});
    callService(QStringLiteral("org.freedesktop.Secret.Session"), QStringLiteral("Close"), {},
                sessionPath.path());
    if (unlocked.type() == QDBusMessage::ErrorMessage) {
        *error = QStringLiteral("the keyring did not unlock: ") + unlocked.errorMessage();
        return false;
    }
    m_locked = false;
    return true;
}
