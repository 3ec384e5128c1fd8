#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A private Pure-FTPd on 127.0.0.1 and a free port, started through
// scripts/test-servers/pure-ftpd.sh for one test: a second server whose listings and replies
// differ from vsftpd's. The test user logs in to a chroot at rootPath(). A server that cannot
// start fails the test (isRunning() false).
class PureFtpdServer {
public:
    static constexpr const char* user = "tpftptest";
    static constexpr const char* password = "tp-ftp-secret";

    PureFtpdServer();
    ~PureFtpdServer();

    bool isRunning() const;
    int port() const { return m_port; }
    // The local folder the server shows as "/".
    QString rootPath() const;
    QString localPath(const QString& remotePath) const { return rootPath() + remotePath; }
    // Creates a file or folder (with missing parents) in the served tree, owned by the test user.
    void writeFile(const QString& remotePath, const QByteArray& contents) const;
    void makeFolder(const QString& remotePath) const;
    // Creates a symbolic link at `remotePath` holding `target` as written.
    void makeSymbolicLink(const QString& remotePath, const QString& target) const;

private:
    // How a start ended: the server listens, or ended before it did (its port was taken), or
    // neither within a generous bound (stopped again).
    enum class Start { listening, ended, hung };
    Start start();
    void stop();
    void handToTestUser(const QString& remotePath) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    int m_port = 0;
};
