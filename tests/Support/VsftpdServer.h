#pragma once

#include "Support/LaunchedTestServer.h"

#include <QSslCertificate>
#include <QString>
#include <QStringList>

// A private vsftpd on 127.0.0.1 and a free port, started through scripts/test-servers/vsftpd.sh
// for one test: plain FTP or implicit FTPS with a fresh self-signed certificate. The test user
// logs in to a chroot at rootPath(). A server that cannot start fails the test (isRunning() false).
class VsftpdServer {
public:
    static constexpr const char* user = "tpftptest";
    static constexpr const char* password = "tp-ftp-secret";

    explicit VsftpdServer(bool implicitTls, const QStringList& extraConfig = {});
    ~VsftpdServer();

    bool isRunning() const { return m_server.isRunning(); }
    int port() const { return m_server.port(); }
    // The local folder the server shows as "/".
    QString rootPath() const;
    QString localPath(const QString& remotePath) const { return rootPath() + remotePath; }
    // Creates a file or folder (with missing parents) in the served tree, owned by the test user.
    void writeFile(const QString& remotePath, const QByteArray& contents) const;
    void makeFolder(const QString& remotePath) const;
    // The server's certificate, to be trusted by FTPS clients; null for plain FTP.
    QSslCertificate certificate() const;
    // The server's transcript of commands and replies so far.
    QString protocolLog() const;
    // Kills the processes serving the open sessions, as a crash or a dropped line would; the
    // listener keeps accepting new connections.
    void dropSessions();
    // Kills the listener and every session at once, as a crash would; any thread. restart()
    // brings it back.
    void kill();
    // Stops the server, listener and sessions.
    void stop();
    // Starts the stopped server again on the same port and folder, as a server that comes back
    // after a restart: with its certificate, or with a fresh one that no client trusts; false
    // when it does not listen again.
    bool restart(bool newCertificate = false);

private:
    LaunchedTestServer m_server;
};
