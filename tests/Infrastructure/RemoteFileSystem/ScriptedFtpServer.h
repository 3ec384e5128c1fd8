#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A stand-in FTP server on 127.0.0.1 whose replies a test scripts command by command, for server
// behaviour a real server does not show on demand (odd reply codes, split or multi-line replies,
// failing data connections). Serves one control connection at a time on its own thread; a closed
// connection is followed by the next one, so reconnections can be scripted too.
class ScriptedFtpServer {
public:
    // The state of one control connection, used by the script from the server's thread.
    class Session {
    public:
        // Sends raw bytes on the control connection ("200 ok\r\n").
        void reply(const QByteArray& bytes);
        // Ends the control connection, as a server that dies would.
        void closeControl();
        // Opens a data listener on loopback and replies 227 with its port and `announcedHost`
        // (comma-separated, as the reply spells it).
        void openPassive(const QString& announcedHost = QStringLiteral("127,0,0,1"));
        // Replies 227 with a port nobody listens on.
        void offerDeadPassivePort();
        // Accepts the data connection, sends `bytes` and closes it.
        void sendData(const QByteArray& bytes);
        // Accepts the data connection and sends `bytes` over and over until the client closes it.
        void sendDataEndlessly(const QByteArray& bytes);
        // Accepts the data connection and keeps it open and silent for `milliseconds`.
        void holdData(int milliseconds);
        // Accepts the data connection and reads it until the client closes it.
        QByteArray receiveData();
        int index() const { return m_index; }

    private:
        friend class ScriptedFtpServer;
        int m_control = -1;
        int m_dataListener = -1;
        int m_index = 0;
        bool m_closed = false;
    };
    using Script = std::function<void(Session& session, const QString& command)>;

    explicit ScriptedFtpServer(Script script,
                               QList<QByteArray> greeting = {QByteArrayLiteral("220 ready\r\n")});
    ~ScriptedFtpServer();

    int port() const { return m_port; }
    // Every command received so far, in order, over all connections, as FileNameBytes::toText
    // reads its bytes.
    QStringList commands() const;
    int connectionCount() const { return m_connections; }

private:
    void serve();

    Script m_script;
    QList<QByteArray> m_greeting;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_current{-1};
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    QStringList m_commands;
    std::thread m_thread;
};
