#include "PureFtpdServer.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

PureFtpdServer::PureFtpdServer()
    // The first start unpacks the server, which takes longer than a start.
    : m_server(QStringLiteral("scripts/test-servers/pure-ftpd.sh"), {}, 120'000)
{
}

QString PureFtpdServer::rootPath() const
{
    return m_server.folderPath() + QStringLiteral("/root");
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
