#include "PureFtpdServer.h"

#include "Support/TestServerFolder.h"
#include "Support/TestServerPort.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

QString pureFtpdLauncherPath()
{
    return TestSupport::sourcePath(QStringLiteral("scripts/test-servers/pure-ftpd.sh"));
}

} // namespace

PureFtpdServer::PureFtpdServer()
{
    // A port taken between the probe and the server's bind ends the server: it starts again on
    // another.
    Start outcome = Start::ended;
    for (int attempt = 0; attempt < 10 && outcome == Start::ended; ++attempt)
        outcome = start();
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

PureFtpdServer::Start PureFtpdServer::start()
{
    stop();
    m_dir = makeTestServerFolder();
    m_port = TestServerPort::freeLoopbackPort();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The test binary lies in <build>/tests; the server is unpacked under <build>/test-tools.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("TESSAPLUME_BUILD_DIR"),
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath());
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral("bash"),
                    {pureFtpdLauncherPath(), m_dir->path(), QString::number(m_port)});
    if (!m_process.waitForStarted(5000))
        return Start::hung;
    // The launcher becomes the server, which listens itself; the first start unpacks it, which
    // takes longer than a start.
    if (TestServerPort::waitUntilListening(m_process, quint16(m_port), 120'000))
        return Start::listening;
    if (m_process.state() == QProcess::NotRunning)
        return Start::ended;
    stop();
    return Start::hung;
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
