#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>

struct sftp_session_struct;
struct sftp_file_struct;

// The SFTP requests the SSH library (libssh 0.10) does not offer, written as protocol packets on
// the session's own channel: the OpenSSH extensions "posix-rename@openssh.com" and
// "limits@openssh.com", and writes with many requests in flight. Only between the library's own
// requests: the library must have none waiting for a reply, and every request sent here is
// answered here before it returns. On the SFTP client's worker only. Failures throw SFTPFailure
// (a status reply, or a closed connection).
class SFTPRawRequests {
public:
    // What "limits@openssh.com" announces; 0 means "no limit given".
    struct Limits {
        quint64 maxPacketLength = 0;
        quint64 maxReadLength = 0;
        quint64 maxWriteLength = 0;
        quint64 maxOpenHandles = 0;
    };

    explicit SFTPRawRequests(sftp_session_struct* sftp);

    // Renames `from` to `to`, replacing what is there in one step (rename(2) on the server).
    void posixRename(const QByteArray& from, const QByteArray& to);
    // The server's limits; none when it does not offer the extension.
    std::optional<Limits> limits();

    // Writes `file` from offset 0 with up to `inFlight` writes of `chunkSize` bytes outstanding.
    // `read` fills a buffer with the next bytes of the source and returns how many (0 at its
    // end; it throws its own errors); `written` receives the bytes the server has confirmed so
    // far; `cancelled` is asked before each write. A failure or a cancel waits for the replies of
    // the writes already sent before it throws. Returns the bytes written.
    qint64 writePipelined(sftp_file_struct* file, qint64 chunkSize, int inFlight,
                          const std::function<qint64(char*, qint64)>& read,
                          const std::function<void(qint64)>& written,
                          const std::function<bool()>& cancelled);

private:
    struct Reply {
        quint8 type = 0;
        quint32 id = 0;
        QByteArray body;
    };

    quint32 nextId();
    void send(quint8 type, quint32 id, const QByteArray& body);
    Reply receive();
    // Throws the failure a status reply carries; returns for SSH_FX_OK.
    static void requireOk(const Reply& reply);
    [[noreturn]] void throwClosed() const;

    sftp_session_struct* m_sftp;
};
