#pragma once

#include "Support/LaunchedTestServer.h"

#include <QByteArray>
#include <QString>

// A private Pure-FTPd on 127.0.0.1 and a free port, started through
// scripts/test-servers/pure-ftpd.sh for one test: a second server whose listings and replies
// differ from vsftpd's. The test user logs in to a chroot at rootPath(). A server that cannot
// start fails the test (isRunning() false).
class PureFtpdServer {
public:
    static constexpr const char* user = "tpftptest";
    static constexpr const char* password = "tp-ftp-secret";

    PureFtpdServer();

    bool isRunning() const { return m_server.isRunning(); }
    int port() const { return m_server.port(); }
    // The local folder the server shows as "/".
    QString rootPath() const;
    QString localPath(const QString& remotePath) const { return rootPath() + remotePath; }
    // Creates a file or folder (with missing parents) in the served tree, owned by the test user.
    void writeFile(const QString& remotePath, const QByteArray& contents) const;
    void makeFolder(const QString& remotePath) const;
    // Creates a symbolic link at `remotePath` holding `target` as written.
    void makeSymbolicLink(const QString& remotePath, const QString& target) const;

private:
    void handToTestUser(const QString& remotePath) const;

    LaunchedTestServer m_server;
};
