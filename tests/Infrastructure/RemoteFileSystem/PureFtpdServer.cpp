#include "PureFtpdServer.h"

#include "Support/TestServerFolder.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

QString launcherPath()
{
    return TestSupport::sourcePath(QStringLiteral("scripts/test-servers/pure-ftpd.sh"));
}

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool hasChildProcess(qint64 pid)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid ...": the name may hold spaces, so read after its ")".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == pid)
            return true;
    }
    return false;
}

} // namespace

PureFtpdServer::PureFtpdServer()
{
    // A port found free can be taken by another test before the server binds it: try again.
    for (int attempt = 0; attempt < 3 && !isRunning(); ++attempt)
        start();
    if (!isRunning())
        ADD_FAILURE() << "pure-ftpd did not start: " << m_process.readAll().toStdString();
}

PureFtpdServer::~PureFtpdServer()
{
    stop();
}

void PureFtpdServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        // The server ends its session processes itself when it stops.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool PureFtpdServer::start()
{
    stop();
    m_dir = makeTestServerFolder();
    m_port = freePort();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The test binary lies in <build>/tests; the server is unpacked under <build>/test-tools.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("TESSAPLUME_BUILD_DIR"),
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath());
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral("bash"),
                    {launcherPath(), m_dir->path(), QString::number(m_port)});
    if (!m_process.waitForStarted(5000))
        return false;

    // The first start unpacks the server, which takes longer than a start.
    const QDeadlineTimer deadline(120'000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(500)) {
            // Another test's server may have taken the port first: ours serves the probe from a
            // child process of its own.
            const QDeadlineTimer served(2'000);
            while (!served.hasExpired() && !hasChildProcess(m_process.processId()))
                QThread::msleep(20);
            const bool ours = hasChildProcess(m_process.processId());
            probe.abort();
            if (ours)
                return true;
            stop();
            return false;
        }
        QThread::msleep(50);
    }
    return false;
}

bool PureFtpdServer::isRunning() const
{
    return m_process.state() == QProcess::Running && m_port != 0;
}

QString PureFtpdServer::rootPath() const
{
    return m_dir->path() + QStringLiteral("/root");
}

void PureFtpdServer::handToTestUser(const QString& remotePath) const
{
    const passwd* account = ::getpwnam(user);
    ASSERT_NE(account, nullptr);
    ASSERT_EQ(::lchown(QFile::encodeName(localPath(remotePath)).constData(), account->pw_uid,
                       account->pw_gid),
              0);
}

void PureFtpdServer::makeFolder(const QString& remotePath) const
{
    QDir().mkpath(localPath(remotePath));
    // Every level below the root, so the server may change it.
    for (QString path = remotePath; path.size() > 1; path = QFileInfo(path).path())
        handToTestUser(path);
}

void PureFtpdServer::writeFile(const QString& remotePath, const QByteArray& contents) const
{
    makeFolder(QFileInfo(remotePath).path());
    TestSupport::writeFile(localPath(remotePath), contents);
    handToTestUser(remotePath);
}

void PureFtpdServer::makeSymbolicLink(const QString& remotePath, const QString& target) const
{
    makeFolder(QFileInfo(remotePath).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(localPath(remotePath)).constData()),
              0);
    handToTestUser(remotePath);
}
