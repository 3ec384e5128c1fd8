#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A test server that one of scripts/test-servers' launchers runs in the foreground on 127.0.0.1:
// the launcher is given a fresh server folder and a free port, then `arguments`, and becomes the
// server. A server that cannot start fails the test (isRunning() false).
class LaunchedTestServer {
public:
    // `launcher` lies below the source tree; a start waits up to `listenMilliseconds` for the
    // server to listen.
    LaunchedTestServer(const QString& launcher, const QStringList& arguments,
                       int listenMilliseconds);
    ~LaunchedTestServer();

    bool isRunning() const;
    int port() const { return m_port; }
    // The server's folder (its served tree under "root", configuration, logs).
    QString folderPath() const { return m_dir->path(); }
    qint64 processId() const { return m_process.processId(); }
    // Asks the server to end, then kills it when it does not.
    void stop();
    // Starts the stopped server again in the same folder on the same port; false when it does not
    // listen again.
    bool relaunch();

private:
    // How a start ended: the server listens, or ended before it did (its port was taken), or
    // neither within a generous bound (stopped again).
    enum class Start { listening, ended, hung };
    Start start();
    Start launch();

    const QString m_launcher;
    const QStringList m_arguments;
    const int m_listenMilliseconds;
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    int m_port = 0;
};
