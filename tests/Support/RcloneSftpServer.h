#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A second SFTP server implementation on loopback for the SFTP client's tests: rclone's
// "serve sftp" (Go's SFTP server library), which answers every read with at most 32 KiB however
// much was asked for, as the protocol allows. Serves a fresh folder of makeTestServerFolder() as
// its root, with password login, a fresh ed25519 host key and a free port.
class RcloneSftpServer {
public:
    static const QString userName;
    static const QString password;

    RcloneSftpServer();
    ~RcloneSftpServer();

    // Starts rclone and waits until it accepts connections; false with `error` set otherwise.
    bool start(QString* error);
    void stop();

    int port() const { return m_port; }
    // "SHA256:..." as ssh-keygen prints it for the host key.
    const QString& hostKeyFingerprint() const { return m_fingerprint; }
    // The local folder the server shows as "/".
    QString rootPath() const;
    // What rclone logged so far.
    QString log() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_fingerprint;
};
