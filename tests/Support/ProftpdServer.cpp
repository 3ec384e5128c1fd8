#include "ProftpdServer.h"

#include "Support/ByteNames.h"

#include <QFile>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

ProftpdServer::ProftpdServer(bool implicitTls)
    : m_server(QStringLiteral("scripts/test-servers/proftpd.sh"),
               {implicitTls ? QStringLiteral("ftps") : QStringLiteral("ftp")},
               // The first start unpacks the server, which takes longer than a start.
               120'000)
{
}

ProftpdServer::~ProftpdServer()
{
    // The server ends its session processes itself when it stops.
    m_server.stop();
    // The tests' names need not be UTF-8, which QTemporaryDir cannot remove.
    ByteNames::removeTree(rootPath());
}

QByteArray ProftpdServer::rootPath() const
{
    return QFile::encodeName(m_server.folderPath()) + "/root";
}

QSslCertificate ProftpdServer::certificate() const
{
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(m_server.folderPath() + QStringLiteral("/cert.pem"));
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
