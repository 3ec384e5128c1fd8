#include "SshdTestServer.h"

#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"
#include "ServerProcessStop.h"
#include "TestServerFolder.h"
#include "TestServerPort.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QThread>

#include <pwd.h>
#include <signal.h>

const QString SshdTestServer::userName = QStringLiteral("tpsftptest");
const QString SshdTestServer::password = QStringLiteral("tp-sftp-Test-9271");

namespace {

bool run(const QString& program, const QStringList& arguments, QString* error,
         const QByteArray& input = {}, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        *error = program + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))
                 + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}

// The test user and its password, made once per machine; several test processes may get here
// at the same time, and useradd refuses concurrent changes of the user database.
bool ensureTestUser(QString* error)
{
    QLockFile lock(QDir::tempPath() + QStringLiteral("/tessaplume-sftp-test-user.lock"));
    lock.setStaleLockTime(60000);
    if (!lock.tryLock(60000)) {
        *error = QStringLiteral("cannot lock the test user set-up");
        return false;
    }
    if (!getpwnam(SshdTestServer::userName.toUtf8().constData())
        && !run(QStringLiteral("/usr/sbin/useradd"),
                {QStringLiteral("-m"), QStringLiteral("-s"), QStringLiteral("/bin/sh"),
                 SshdTestServer::userName},
                error))
        return false;
    return run(
        QStringLiteral("/usr/sbin/chpasswd"), {}, error,
        (SshdTestServer::userName + QLatin1Char(':') + SshdTestServer::password + '\n').toUtf8());
}

QList<qint64> childProcesses(qint64 parent)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...: the name may hold spaces, so read after the last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            children.append(pid);
    }
    return children;
}

} // namespace

SshdTestServer::SshdTestServer()
    : m_dir(makeTestServerFolder())
{
}

SshdTestServer::~SshdTestServer()
{
    stop();
}

QString SshdTestServer::userHome() const
{
    const passwd* entry = getpwnam(userName.toUtf8().constData());
    return entry ? QString::fromLocal8Bit(entry->pw_dir) : QString();
}

bool SshdTestServer::start(QString* error)
{
    if (!m_dir->isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!ensureTestUser(error))
        return false;
    // sshd insists on its privilege-separation folder.
    QDir().mkpath(QStringLiteral("/run/sshd"));
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                             | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                             | QFileDevice::ExeGroup);
    const QString hostKey = m_dir->filePath(QStringLiteral("ssh_host_ed25519_key"));
    if (!run(QStringLiteral("ssh-keygen"),
             {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
              QStringLiteral("-N"), QString(), QStringLiteral("-f"), hostKey},
             error))
        return false;
    QByteArray listing;
    if (!run(QStringLiteral("ssh-keygen"),
             {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
              QStringLiteral("-f"), hostKey + QStringLiteral(".pub")},
             error, {}, &listing))
        return false;
    m_fingerprint = QString::fromUtf8(listing).split(QLatin1Char(' ')).value(1);

    const QString authorizedKeys = m_dir->filePath(QStringLiteral("authorized_keys"));
    QFile(authorizedKeys).open(QIODevice::WriteOnly);
    QFile::setPermissions(authorizedKeys, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadOther | QFileDevice::ReadGroup);

    // A port taken between the probe and sshd's bind ends sshd: it starts again on another.
    for (int attempt = 0; attempt < 10; ++attempt) {
        m_port = TestServerPort::freeLoopbackPort();
        const QString config = m_dir->filePath(QStringLiteral("sshd_config"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = file.errorString();
            return false;
        }
        file.write(
            QStringLiteral("Port %1\n"
                           "ListenAddress 127.0.0.1\n"
                           "HostKey %2\n"
                           "PidFile %3\n"
                           "AuthorizedKeysFile %4\n"
                           "PasswordAuthentication yes\n"
                           "KbdInteractiveAuthentication no\n"
                           "PubkeyAuthentication yes\n"
                           "PermitRootLogin no\n"
                           "AllowUsers %5\n"
                           "UsePAM no\n"
                           "StrictModes no\n"
                           "Subsystem sftp internal-sftp\n"
                           "LogLevel DEBUG1\n")
                .arg(m_port)
                .arg(hostKey, m_dir->filePath(QStringLiteral("sshd.pid")), authorizedKeys, userName)
                .toUtf8());
        file.close();
        if (launch(error))
            return true;
        if (!error->isEmpty())
            break;
    }
    m_process.kill();
    m_process.waitForFinished(5000);
    if (error->isEmpty())
        *error = QStringLiteral("sshd did not listen: ") + log();
    return false;
}

bool SshdTestServer::launch(QString* error)
{
    error->clear();
    m_process.setStandardErrorFile(m_dir->filePath(QStringLiteral("sshd.log")), QIODevice::Append);
    m_process.start(QStringLiteral("/usr/sbin/sshd"),
                    {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                     m_dir->filePath(QStringLiteral("sshd_config"))});
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("sshd did not start: ") + m_process.errorString();
        return false;
    }
    if (TestServerPort::waitUntilListening(m_process, quint16(m_port), 60000))
        return true;
    if (m_process.state() != QProcess::NotRunning) {
        *error = QStringLiteral("sshd did not listen: ") + log();
        return false;
    }
    // It ended: another process took the port first.
    m_process.waitForFinished(5000);
    return false;
}

bool SshdTestServer::restart(QString* error)
{
    stop();
    if (launch(error))
        return true;
    if (error->isEmpty())
        *error = QStringLiteral("sshd did not listen again (its port was taken): ") + log();
    return false;
}

void SshdTestServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    dropConnections();
    stopServerProcess(m_process);
}

void SshdTestServer::trustHostKey(HostKeyStore& store) const
{
    store.verify(QStringLiteral("127.0.0.1"), m_port, m_fingerprint, QStringLiteral("ssh-ed25519"))
        .waitForFinished();
}

void SshdTestServer::createFoldersAsUser(const QStringList& folders,
                                         const std::shared_ptr<HostKeyStore>& hostKeys) const
{
    SFTPRemoteFileSystem client(QStringLiteral("127.0.0.1"), m_port, userName, password, {},
                                hostKeys);
    client.connect().waitForFinished();
    for (const QString& folder : folders)
        client.createDirectory(folder).waitForFinished();
    client.disconnect().waitForFinished();
}

QString SshdTestServer::log() const
{
    QFile file(m_dir->filePath(QStringLiteral("sshd.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool SshdTestServer::authorizeKey(const QString& publicKeyPath)
{
    QFile key(publicKeyPath);
    QFile authorized(m_dir->filePath(QStringLiteral("authorized_keys")));
    return key.open(QIODevice::ReadOnly) && authorized.open(QIODevice::Append)
           && authorized.write(key.readAll()) > 0;
}

void SshdTestServer::dropConnections()
{
    const qint64 listener = m_process.processId();
    if (listener <= 0)
        return;
    // Each session is a monitor process with its own child holding the same socket: end both.
    QList<qint64> sessions = childProcesses(listener);
    for (qsizetype i = 0; i < sessions.size(); ++i)
        sessions.append(childProcesses(sessions.at(i)));
    for (qint64 session : sessions)
        ::kill(pid_t(session), SIGKILL);
}

void SshdTestServer::kill()
{
    const qint64 listener = m_process.processId();
    dropConnections();
    if (listener > 0)
        ::kill(pid_t(listener), SIGKILL);
}
