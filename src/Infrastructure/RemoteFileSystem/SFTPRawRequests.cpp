#include "Infrastructure/RemoteFileSystem/SFTPRawRequests.h"

#include "Domain/Models/FileTransferError.h"
#include "Infrastructure/RemoteFileSystem/SFTPFailure.h"

#include <QtEndian>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <deque>
#include <exception>

namespace {

// Packet types of the SFTP protocol (draft-ietf-secsh-filexfer-02).
constexpr quint8 typeWrite = 6;
constexpr quint8 typeStatus = 101;
constexpr quint8 typeExtended = 200;
constexpr quint8 typeExtendedReply = 201;
// A reply larger than this is no reply of ours: the stream is out of step.
constexpr quint32 largestReply = 256 * 1024;

void appendU32(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    bytes.append(raw, 4);
}

void appendU64(QByteArray& bytes, quint64 value)
{
    char raw[8];
    qToBigEndian(value, raw);
    bytes.append(raw, 8);
}

void appendString(QByteArray& bytes, const char* data, qsizetype size)
{
    appendU32(bytes, quint32(size));
    bytes.append(data, size);
}

void appendString(QByteArray& bytes, const QByteArray& text)
{
    appendString(bytes, text.constData(), text.size());
}

// Reads the fields of a reply body in order; a body too short gives zeros and empty texts.
class Fields {
public:
    explicit Fields(const QByteArray& body)
        : m_body(body)
    {
    }
    quint32 u32()
    {
        if (m_at + 4 > m_body.size())
            return m_at = m_body.size(), 0;
        const quint32 value = qFromBigEndian<quint32>(m_body.constData() + m_at);
        m_at += 4;
        return value;
    }
    quint64 u64()
    {
        const quint64 high = u32();
        return (high << 32) | u32();
    }
    QByteArray string()
    {
        const quint32 size = u32();
        if (qsizetype(size) > m_body.size() - m_at)
            return m_at = m_body.size(), QByteArray();
        const QByteArray text = m_body.mid(m_at, size);
        m_at += size;
        return text;
    }

private:
    const QByteArray& m_body;
    qsizetype m_at = 0;
};

} // namespace

SFTPRawRequests::SFTPRawRequests(sftp_session sftp)
    : m_sftp(sftp)
{
}

quint32 SFTPRawRequests::nextId()
{
    // The library's own counter, so that no request of ours shares an id with one of its own.
    return ++m_sftp->id_counter;
}

void SFTPRawRequests::throwClosed() const
{
    throw SFTPFailure::connectionClosed(QString::fromUtf8(ssh_get_error(m_sftp->session)));
}

void SFTPRawRequests::send(quint8 type, quint32 id, const QByteArray& body)
{
    QByteArray packet;
    packet.reserve(9 + body.size());
    appendU32(packet, quint32(5 + body.size()));
    packet.append(char(type));
    appendU32(packet, id);
    packet.append(body);
    for (qsizetype sent = 0; sent < packet.size();) {
        const int count =
            ssh_channel_write(m_sftp->channel, packet.constData() + sent, quint32(packet.size() - sent));
        if (count <= 0)
            throwClosed();
        sent += count;
    }
}

SFTPRawRequests::Reply SFTPRawRequests::receive()
{
    const auto readExactly = [this](char* into, quint32 size) {
        for (quint32 got = 0; got < size;) {
            const int count = ssh_channel_read(m_sftp->channel, into + got, size - got, 0);
            if (count <= 0)
                throwClosed();
            got += quint32(count);
        }
    };
    char header[4];
    readExactly(header, 4);
    const quint32 length = qFromBigEndian<quint32>(header);
    if (length < 5 || length > largestReply)
        throw SFTPFailure::library(QStringLiteral("malformed SFTP reply of %1 bytes").arg(length));
    QByteArray payload(qsizetype(length), Qt::Uninitialized);
    readExactly(payload.data(), length);
    Reply reply;
    reply.type = quint8(payload.at(0));
    reply.id = qFromBigEndian<quint32>(payload.constData() + 1);
    reply.body = payload.mid(5);
    return reply;
}

void SFTPRawRequests::requireOk(const Reply& reply)
{
    if (reply.type != typeStatus)
        throw SFTPFailure::library(
            QStringLiteral("unexpected SFTP reply of type %1").arg(int(reply.type)));
    Fields fields(reply.body);
    const quint32 code = fields.u32();
    if (code != SSH_FX_OK)
        throw SFTPFailure::statusReply(int(code), QString::fromUtf8(fields.string()));
}

void SFTPRawRequests::posixRename(const QByteArray& from, const QByteArray& to)
{
    const quint32 id = nextId();
    QByteArray body;
    appendString(body, QByteArrayLiteral("posix-rename@openssh.com"));
    appendString(body, from);
    appendString(body, to);
    send(typeExtended, id, body);
    const Reply reply = receive();
    if (reply.id != id)
        throw SFTPFailure::library(QStringLiteral("SFTP reply out of order"));
    requireOk(reply);
}

std::optional<SFTPRawRequests::Limits> SFTPRawRequests::limits()
{
    if (sftp_extension_supported(m_sftp, "limits@openssh.com", "1") == 0)
        return std::nullopt;
    const quint32 id = nextId();
    QByteArray body;
    appendString(body, QByteArrayLiteral("limits@openssh.com"));
    send(typeExtended, id, body);
    const Reply reply = receive();
    if (reply.id != id)
        throw SFTPFailure::library(QStringLiteral("SFTP reply out of order"));
    if (reply.type != typeExtendedReply) {
        requireOk(reply);
        return std::nullopt;
    }
    Fields fields(reply.body);
    Limits limits;
    limits.maxPacketLength = fields.u64();
    limits.maxReadLength = fields.u64();
    limits.maxWriteLength = fields.u64();
    limits.maxOpenHandles = fields.u64();
    return limits;
}

qint64 SFTPRawRequests::writePipelined(sftp_file file, qint64 chunkSize, int inFlight,
                                       const std::function<qint64(char*, qint64)>& read,
                                       const std::function<void(qint64)>& written,
                                       const std::function<bool()>& cancelled)
{
    const QByteArray handle(static_cast<const char*>(ssh_string_data(file->handle)),
                            qsizetype(ssh_string_len(file->handle)));
    struct Write {
        quint32 id;
        qint64 size;
    };
    std::deque<Write> pending;
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    qint64 offset = 0;
    qint64 confirmed = 0;
    bool sourceDone = false;
    // The first failure; the replies to what was sent before it are still read, so that the
    // channel is in step for the next request.
    std::exception_ptr failure;
    for (;;) {
        while (!failure && !sourceDone && int(pending.size()) < inFlight) {
            if (cancelled()) {
                failure = std::make_exception_ptr(FileTransferError::cancelled());
                break;
            }
            qint64 count = 0;
            try {
                count = read(buffer.data(), chunkSize);
            } catch (...) {
                failure = std::current_exception();
                break;
            }
            if (count <= 0) {
                sourceDone = true;
                break;
            }
            const quint32 id = nextId();
            QByteArray body;
            body.reserve(handle.size() + 16 + count);
            appendString(body, handle);
            appendU64(body, quint64(offset));
            appendString(body, buffer.constData(), count);
            send(typeWrite, id, body);
            pending.push_back({id, count});
            offset += count;
        }
        if (pending.empty())
            break;
        const Reply reply = receive();
        auto match = pending.begin();
        while (match != pending.end() && match->id != reply.id)
            ++match;
        if (match == pending.end())
            throw SFTPFailure::library(QStringLiteral("SFTP reply to no write of ours"));
        const qint64 size = match->size;
        pending.erase(match);
        try {
            requireOk(reply);
            confirmed += size;
            if (!failure)
                written(confirmed);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return offset;
}
