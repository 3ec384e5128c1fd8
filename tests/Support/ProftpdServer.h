#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A private ProFTPD on 127.0.0.1 and a free port, started through
// scripts/test-servers/proftpd.sh for one test: plain FTP or implicit FTPS with a fresh self-signed
// certificate, from a server that reads its control connection as a Telnet stream. The test user
// logs in to a chroot at rootPath(). A server that cannot start fails the test (isRunning()
// false).
class ProftpdServer {
public:
    static constexpr const char* user = "tpftptest";
    static constexpr const char* password = "tp-ftp-secret";

    explicit ProftpdServer(bool implicitTls);
    ~ProftpdServer();

    bool isRunning() const;
    int port() const { return m_port; }
    // The local folder the server shows as "/", as the file system's bytes.
    QByteArray rootPath() const;
    // Creates a file (with missing parent folders) in the served tree, owned by the test user;
    // `remotePath` is the file system's bytes.
    void writeFile(const QByteArray& remotePath, const QByteArray& contents) const;
    void makeFolder(const QByteArray& remotePath) const;
    // The server's certificate, to be trusted by FTPS clients; null for plain FTP.
    QSslCertificate certificate() const;

private:
    // How a start ended: the server listens, or ended before it did (its port was taken), or
    // neither within a generous bound (stopped again).
    enum class Start { listening, ended, hung };
    Start start();
    void stop();
    void handToTestUser(const QByteArray& remotePath) const;

    const bool m_implicitTls;
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    int m_port = 0;
};
