#include "VsftpdServer.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {

// Every descendant of `pid`, read from /proc.
QList<qint64> descendants(qint64 pid)
{
    QList<qint64> found;
    QList<qint64> parents{pid};
    while (!parents.isEmpty()) {
        const qint64 parent = parents.takeFirst();
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool isPid = false;
            const qint64 child = entry.toLongLong(&isPid);
            if (!isPid)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // "pid (comm) state ppid ...": the name may hold spaces, so read after its ")".
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1].toLongLong() == parent) {
                found.append(child);
                parents.append(child);
            }
        }
    }
    return found;
}

} // namespace

VsftpdServer::VsftpdServer(bool implicitTls, const QStringList& extraConfig)
    // A key for FTPS is made before the server listens.
    : m_server(QStringLiteral("scripts/test-servers/vsftpd.sh"),
               QStringList{implicitTls ? QStringLiteral("ftps") : QStringLiteral("ftp")}
                   + extraConfig,
               60000)
{
}

VsftpdServer::~VsftpdServer()
{
    stop();
}

void VsftpdServer::stop()
{
    // The listener leaves its session processes running when it ends.
    dropSessions();
    m_server.stop();
}

void VsftpdServer::makeFolder(const QString& remotePath) const
{
    QDir().mkpath(localPath(remotePath));
    const passwd* account = ::getpwnam(user);
    ASSERT_NE(account, nullptr);
    // Hand every level below the root to the test user, so the server may change it.
    for (QString path = remotePath; path.size() > 1; path = QFileInfo(path).path())
        ASSERT_EQ(::chown(QFile::encodeName(localPath(path)).constData(), account->pw_uid,
                          account->pw_gid),
                  0);
}

void VsftpdServer::writeFile(const QString& remotePath, const QByteArray& contents) const
{
    makeFolder(QFileInfo(remotePath).path());
    TestSupport::writeFile(localPath(remotePath), contents);
    const passwd* account = ::getpwnam(user);
    ASSERT_NE(account, nullptr);
    ASSERT_EQ(::chown(QFile::encodeName(localPath(remotePath)).constData(), account->pw_uid,
                      account->pw_gid),
              0);
}

bool VsftpdServer::restart(bool newCertificate)
{
    stop();
    if (newCertificate) {
        QFile::remove(m_server.folderPath() + QStringLiteral("/cert.pem"));
        QFile::remove(m_server.folderPath() + QStringLiteral("/key.pem"));
    }
    return m_server.relaunch();
}

QString VsftpdServer::rootPath() const
{
    return m_server.folderPath() + QStringLiteral("/root");
}

QSslCertificate VsftpdServer::certificate() const
{
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(m_server.folderPath() + QStringLiteral("/cert.pem"));
    return certificates.isEmpty() ? QSslCertificate() : certificates.first();
}

QString VsftpdServer::protocolLog() const
{
    QFile log(m_server.folderPath() + QStringLiteral("/vsftpd.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll());
}

void VsftpdServer::kill()
{
    const qint64 listener = m_server.processId();
    dropSessions();
    if (listener > 0)
        ::kill(pid_t(listener), SIGKILL);
}

void VsftpdServer::dropSessions()
{
    // No server, no sessions: descendants of "no process" would be every process.
    if (!m_server.isRunning() || m_server.processId() <= 0)
        return;
    for (const qint64 pid : descendants(m_server.processId()))
        ::kill(pid_t(pid), SIGKILL);
}
