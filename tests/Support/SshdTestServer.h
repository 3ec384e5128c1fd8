#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class HostKeyStore;

// A real OpenSSH sshd on loopback for the SFTP client's tests: fresh ed25519 host key and
// configuration in a folder of makeTestServerFolder(), a free port, password login for the test
// user (made once on this machine, with a known password), internal-sftp. Needs root, as here and
// in CI.
// Its log (LogLevel DEBUG1) tells which authentication methods a client tried.
class SshdTestServer {
public:
    static const QString userName;
    static const QString password;

    SshdTestServer();
    ~SshdTestServer();

    // Starts sshd and waits until it accepts connections; false with `error` set otherwise.
    bool start(QString* error);
    void stop();
    // Starts the stopped server again on the same port with the same host key, as a server that
    // comes back after a crash; false with `error` set when it does not accept connections.
    bool restart(QString* error);

    int port() const { return m_port; }
    // "SHA256:..." as ssh-keygen prints it for the host key.
    const QString& hostKeyFingerprint() const { return m_fingerprint; }
    // Trusts this server's host key (as "127.0.0.1" at its port) in `store`, as a user who
    // accepted it before would have; clients need no host-key question then.
    void trustHostKey(HostKeyStore& store) const;
    // Makes `folders` (absolute, parents first) on the server through a client, so that the test
    // user owns them.
    void createFoldersAsUser(const QStringList& folders,
                             const std::shared_ptr<HostKeyStore>& hostKeys) const;
    // The test user's home folder on this machine.
    QString userHome() const;
    // What sshd logged so far.
    QString log() const;
    // The folder holding the server's files; readable by the test user.
    QString folder() const { return m_dir->path(); }
    // Adds a public key that may log in as the test user.
    bool authorizeKey(const QString& publicKeyPath);
    // Ends every session (kills the per-connection sshd processes); the listener stays.
    void dropConnections();
    // Kills the listener and every session at once, as a crash would; any thread. restart()
    // brings it back.
    void kill();

private:
    // Starts sshd with the configuration written by start() and waits until it listens; false
    // with `error` empty when it ended (its port was taken), set when it failed otherwise.
    bool launch(QString* error);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_fingerprint;
};
