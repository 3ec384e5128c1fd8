#include "ProftpdServer.h"

#include "Support/ByteNames.h"
#include "Support/TestServerFolder.h"
#include "Support/TestServerPort.h"
#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

ProftpdServer::ProftpdServer(bool implicitTls)
    : m_implicitTls(implicitTls)
{
    // A port taken between the probe and the server's bind ends the server: it starts again on
    // another.
    Start outcome = Start::ended;
    for (int attempt = 0; attempt < 10 && outcome == Start::ended; ++attempt)
        outcome = start();
    if (!isRunning())
        ADD_FAILURE() << "proftpd did not start: " << m_process.readAll().toStdString();
}

ProftpdServer::~ProftpdServer()
{
    stop();
}

void ProftpdServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        // The server ends its session processes itself when it stops.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The tests' names need not be UTF-8, which QTemporaryDir cannot remove.
    if (m_dir)
        ByteNames::removeTree(rootPath());
}

ProftpdServer::Start ProftpdServer::start()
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
                    {TestSupport::sourcePath(QStringLiteral("scripts/test-servers/proftpd.sh")),
                     m_dir->path(), QString::number(m_port),
                     m_implicitTls ? QStringLiteral("ftps") : QStringLiteral("ftp")});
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

bool ProftpdServer::isRunning() const
{
    return m_process.state() == QProcess::Running && m_port != 0;
}

QByteArray ProftpdServer::rootPath() const
{
    return QFile::encodeName(m_dir->path()) + "/root";
}

QSslCertificate ProftpdServer::certificate() const
{
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(m_dir->filePath(QStringLiteral("cert.pem")));
    return certificates.isEmpty() ? QSslCertificate() : certificates.first();
}

void ProftpdServer::handToTestUser(const QByteArray& remotePath) const
{
    const passwd* account = ::getpwnam(user);
    ASSERT_NE(account, nullptr);
    ASSERT_EQ(::lchown(rootPath() + remotePath, account->pw_uid, account->pw_gid), 0);
}

void ProftpdServer::makeFolder(const QByteArray& remotePath) const
{
    // Every level below the root, so the server may change it.
    qsizetype slash = 0;
    while (slash >= 0) {
        slash = remotePath.indexOf('/', slash + 1);
        const QByteArray level = slash < 0 ? remotePath : remotePath.first(slash);
        if (level.size() <= 1 || ByteNames::existsRaw(rootPath() + level))
            continue;
        ASSERT_EQ(::mkdir(rootPath() + level, 0755), 0);
        handToTestUser(level);
    }
}

void ProftpdServer::writeFile(const QByteArray& remotePath, const QByteArray& contents) const
{
    makeFolder(remotePath.first(std::max<qsizetype>(remotePath.lastIndexOf('/'), 0)));
    ASSERT_TRUE(ByteNames::writeRaw(rootPath() + remotePath, contents));
    handToTestUser(remotePath);
}
