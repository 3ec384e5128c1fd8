#include "VsftpdServer.h"

#include "Support/TestServerFolder.h"
#include "Support/TestServerPort.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {

QString launcherPath()
{
    return TestSupport::sourcePath(QStringLiteral("scripts/test-servers/vsftpd.sh"));
}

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
{
    // A port taken between the probe and the server's bind ends the server: it starts again on
    // another.
    Start outcome = Start::ended;
    for (int attempt = 0; attempt < 10 && outcome == Start::ended; ++attempt)
        outcome = start(implicitTls, extraConfig);
    if (!isRunning())
        ADD_FAILURE() << "vsftpd did not start: " << m_process.readAll().toStdString();
}

VsftpdServer::~VsftpdServer()
{
    stop();
}

void VsftpdServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        dropSessions();
        m_process.kill();
        m_process.waitForFinished(5000);
    }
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

VsftpdServer::Start VsftpdServer::start(bool implicitTls, const QStringList& extraConfig)
{
    stop();
    m_dir = makeTestServerFolder();
    m_port = TestServerPort::freeLoopbackPort();
    m_implicitTls = implicitTls;
    m_extraConfig = extraConfig;
    return launch();
}

bool VsftpdServer::restart(bool newCertificate)
{
    stop();
    if (newCertificate) {
        QFile::remove(m_dir->filePath(QStringLiteral("cert.pem")));
        QFile::remove(m_dir->filePath(QStringLiteral("key.pem")));
    }
    // The port was just given up: a test on the same machine may take it meanwhile, and the
    // server then ends at once.
    return launch() == Start::listening;
}

VsftpdServer::Start VsftpdServer::launch()
{
    QStringList arguments{launcherPath(), m_dir->path(), QString::number(m_port),
                          m_implicitTls ? QStringLiteral("ftps") : QStringLiteral("ftp")};
    arguments.append(m_extraConfig);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("bash"), arguments);
    if (!m_process.waitForStarted(5000))
        return Start::hung;
    // The launcher becomes vsftpd, which listens itself; a key for FTPS is made first.
    if (TestServerPort::waitUntilListening(m_process, quint16(m_port), 60000))
        return Start::listening;
    if (m_process.state() == QProcess::NotRunning)
        return Start::ended;
    stop();
    return Start::hung;
}

bool VsftpdServer::isRunning() const
{
    return m_process.state() == QProcess::Running && m_port != 0;
}

QString VsftpdServer::rootPath() const
{
    return m_dir->path() + QStringLiteral("/root");
}

QSslCertificate VsftpdServer::certificate() const
{
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(m_dir->path() + QStringLiteral("/cert.pem"));
    return certificates.isEmpty() ? QSslCertificate() : certificates.first();
}

QString VsftpdServer::protocolLog() const
{
    QFile log(m_dir->path() + QStringLiteral("/vsftpd.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll());
}

void VsftpdServer::kill()
{
    const qint64 listener = m_process.processId();
    dropSessions();
    if (listener > 0)
        ::kill(pid_t(listener), SIGKILL);
}

void VsftpdServer::dropSessions()
{
    // No server, no sessions: descendants of "no process" would be every process.
    if (m_process.state() == QProcess::NotRunning || m_process.processId() <= 0)
        return;
    for (const qint64 pid : descendants(m_process.processId()))
        ::kill(pid_t(pid), SIGKILL);
}
