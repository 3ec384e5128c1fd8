#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// Keeps the app to one process per user. The first process listens on a local socket in the
// user's private runtime folder; a later start hands its arguments to it and exits. Only
// connections from the same user are served. The folder's path may be of any length: on Linux the
// socket is reached through a descriptor of its folder, never by a path that a socket address
// could not hold. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        primary,        // no other instance: this one now serves hand-overs
        handedOver,     // another instance took the arguments; this process should exit
        handOverFailed, // another instance holds the socket but did not confirm in time
        unavailable     // the socket's folder or address cannot be used: see `failure()`
    };

    // Why a claim was `unavailable`: the folder or socket that could not be used, and the
    // system's reason.
    struct Failure {
        QString path;
        QString reason;
    };

    // The socket of the current user: "<private runtime folder>/instance-<uid>.sock".
    static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the primary instance or hands `arguments` to the running one. Blocks for at most
    // `timeout` while talking to another instance.
    Claim claim(const QStringList& arguments,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

    // Largest hand-over accepted, in bytes.
    static constexpr qint64 maxMessageBytes = 256 * 1024;

    // A hand-over on the socket: the arguments as one compact JSON array of texts and a line
    // feed. Decoding takes what any local program of this user may send: nothing unless the line
    // is a JSON array; an element that is no text reads as an empty argument, which is ignored.
    static QByteArray encodeMessage(const QStringList& arguments);
    static std::optional<QStringList> decodeMessage(const QByteArray& line);

    // Set when the last claim was `unavailable`.
    const std::optional<Failure>& failure() const { return m_failure; }

signals:
    // Arguments handed over by a later start, in its order.
    void argumentsReceived(const QStringList& arguments);

private:
    Claim handOver(QLocalSocket& socket, const QStringList& arguments,
                   std::chrono::milliseconds timeout);
    bool listen(const QString& address);
    void serve(QLocalSocket* socket);

    QString m_socketPath;
    std::optional<Failure> m_failure;
    // The socket's folder, open while the server listens: its address goes through it, and the
    // server removes its socket through that address when it goes.
    int m_folder = -1;
    std::unique_ptr<QLocalServer> m_server;
};
