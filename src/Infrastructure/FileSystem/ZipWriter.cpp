#include "Infrastructure/FileSystem/ZipWriter.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/ArchiveError.h"
#include "Infrastructure/Platform/ComputePool.h"

#include <QFuture>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

// What a piece became on the pool (named outside the anonymous namespace, since the writer's
// pieces hold it).
namespace ZipPieces {
struct PieceResult {
    QByteArray data;
    quint32 crc = 0;
    qint64 length = 0;
    bool stored = false;
    int error = 0;
};
} // namespace ZipPieces

namespace {

using ZipPieces::PieceResult;

// A name or path in a message, as the file list shows names.
QString shown(const QByteArray& bytes)
{
    return FileNameBytes::displayed(FileNameBytes::toText(bytes));
}

constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint16 kUnixHost = 3 << 8;
constexpr quint16 kVersion = 20;
constexpr quint16 kZip64Version = 45;
constexpr quint16 kUtf8Flag = 1 << 11;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint32 kMsDosFolder = 0x10;
constexpr quint32 k32BitLimit = 0xffffffff;
// Sizes from here on get Zip64 fields from the start: deflate may grow what it cannot shrink, a
// little, and a local header's sizes cannot grow into Zip64 once written.
constexpr quint64 kZip64FileSize = 0xf0000000;
constexpr qint64 kDictionarySize = 32 << 10;
constexpr qsizetype kWriteBuffer = 1 << 20;

void put16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xff)).append(char(value >> 8));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, quint16(value & 0xffff));
    put16(out, quint16(value >> 16));
}

void put64(QByteArray& out, quint64 value)
{
    put32(out, quint32(value & 0xffffffff));
    put32(out, quint32(value >> 32));
}

quint32 clamped32(quint64 value)
{
    return value >= k32BitLimit ? k32BitLimit : quint32(value);
}

// The MS-DOS date and time of the headers, in local time as unzip shows it; 1980 at the earliest.
quint32 dosDateTime(qint64 seconds)
{
    const time_t time = time_t(seconds);
    struct tm local {};
    if (!::localtime_r(&time, &local) || local.tm_year < 80)
        return (1u << 21 | 1u << 16);
    const quint32 date =
        quint32(local.tm_year - 80) << 9 | quint32(local.tm_mon + 1) << 5 | quint32(local.tm_mday);
    const quint32 clock =
        quint32(local.tm_hour) << 11 | quint32(local.tm_min) << 5 | quint32(local.tm_sec / 2);
    return date << 16 | clock;
}

// The extended-timestamp field: the modification time, in both headers.
QByteArray timestampField(qint64 seconds)
{
    QByteArray field;
    put16(field, 0x5455);
    put16(field, 5);
    field.append(char(1));
    put32(field, quint32(qint32(std::clamp<qint64>(seconds, INT32_MIN, INT32_MAX))));
    return field;
}

bool needsUtf8Flag(const QByteArray& name)
{
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
    return !ascii && QString::fromUtf8(name).toUtf8() == name;
}

// One deflate state per pool thread, reset for every piece: setting one up costs more than a
// small file's compression.
class Deflater {
public:
    Deflater() { m_ready = ::deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS,
                                          8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater()
    {
        if (m_ready)
            ::deflateEnd(&m_stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // `input` deflated after `dictionary`; ended as the stream's last piece or at a byte
    // boundary for the next piece to follow.
    bool deflate(const char* dictionary, qsizetype dictionaryLength, const char* input,
                 qsizetype length, bool last, QByteArray& out)
    {
        if (!m_ready || ::deflateReset(&m_stream) != Z_OK)
            return false;
        if (dictionaryLength > 0
            && ::deflateSetDictionary(&m_stream, reinterpret_cast<const Bytef*>(dictionary),
                                      uInt(dictionaryLength))
                   != Z_OK)
            return false;
        out.resize(qsizetype(::deflateBound(&m_stream, uLong(length))) + 64);
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
        m_stream.avail_in = uInt(length);
        m_stream.next_out = reinterpret_cast<Bytef*>(out.data());
        m_stream.avail_out = uInt(out.size());
        for (;;) {
            const int status = ::deflate(&m_stream, last ? Z_FINISH : Z_SYNC_FLUSH);
            if (status == Z_STREAM_END || (!last && status == Z_OK && m_stream.avail_out > 0))
                break;
            if (status != Z_OK && status != Z_BUF_ERROR)
                return false;
            const qsizetype used = out.size() - m_stream.avail_out;
            out.resize(out.size() * 2);
            m_stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            m_stream.avail_out = uInt(out.size() - used);
        }
        out.resize(out.size() - m_stream.avail_out);
        return true;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

// Deflates `input` after its first `dictionary` bytes, which the piece before ended with. A lone
// piece that does not shrink is kept as it is.
PieceResult compressPiece(const QByteArray& input, qsizetype dictionary, bool last, bool mayStore)
{
    PieceResult result;
    result.length = input.size() - dictionary;
    const char* data = input.constData() + dictionary;
    result.crc = quint32(::crc32_z(0, reinterpret_cast<const Bytef*>(data), size_t(result.length)));
    thread_local Deflater deflater;
    if (!deflater.deflate(input.constData(), dictionary, data, result.length, last, result.data)) {
        result.error = ENOMEM;
        return result;
    }
    if (mayStore && result.data.size() >= result.length) {
        result.data = input.mid(dictionary);
        result.stored = true;
    }
    return result;
}

// Reads up to `length` bytes at the file's current offset; fewer only at its end.
qint64 readFully(int fd, char* into, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t count = ::read(fd, into + done, size_t(length - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

} // namespace

struct ZipWriter::Entry {
    QByteArray name;
    quint32 mode = 0;
    qint64 mtime = 0;
    quint16 method = kStored;
    quint32 crc = 0;
    quint64 compressedSize = 0;
    quint64 size = 0;
    quint64 headerOffset = 0;
    // Zip64 sizes in both headers.
    bool zip64 = false;
    int pieces = 1;
};

struct ZipWriter::Piece {
    std::shared_ptr<Entry> entry;
    int index = 0;
    // What a folder or link stores; for a file's piece, its future instead.
    QByteArray literal;
    QFuture<ZipPieces::PieceResult> compressed;
};

ZipWriter::ZipWriter(int fd, QString shownName)
    : m_fd(fd)
    , m_shownName(std::move(shownName))
    , m_piecesInFlight(std::clamp(ComputePool::instance()->maxThreadCount() * 3, 4, 48))
{
    m_buffer.reserve(kWriteBuffer + (64 << 10));
}

ZipWriter::~ZipWriter()
{
    // A failed archive leaves no piece being read behind it.
    for (const std::unique_ptr<Piece>& piece : m_inFlight) {
        if (piece->compressed.isValid())
            piece->compressed.waitForFinished();
    }
}

void ZipWriter::addFolder(const QByteArray& name, const struct stat& info)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name + '/';
    entry->mode = quint32(info.st_mode);
    entry->mtime = info.st_mtim.tv_sec;
    auto piece = std::make_unique<Piece>();
    piece->entry = std::move(entry);
    enqueue(std::move(piece));
}

void ZipWriter::addLink(const QByteArray& name, const struct stat& info, const QByteArray& target)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->mode = quint32(info.st_mode);
    entry->mtime = info.st_mtim.tv_sec;
    auto piece = std::make_unique<Piece>();
    piece->entry = std::move(entry);
    piece->literal = target;
    enqueue(std::move(piece));
}

void ZipWriter::addFile(const QByteArray& name, const struct stat& info, const QByteArray& path)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->mode = quint32(info.st_mode);
    entry->mtime = info.st_mtim.tv_sec;
    const qint64 size = std::max<qint64>(info.st_size, 0);
    entry->zip64 = quint64(size) >= kZip64FileSize;
    if (size == 0) {
        auto piece = std::make_unique<Piece>();
        piece->entry = std::move(entry);
        enqueue(std::move(piece));
        return;
    }
    entry->method = kDeflated;
    entry->pieces = int((size + kPieceSize - 1) / kPieceSize);
    // Read here, in order, on the caller's thread (which may wait on a slow disk); only the
    // deflating goes to the pool.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failToRead(path, errno);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    QByteArray tail;
    for (int index = 0; index < entry->pieces; ++index) {
        auto piece = std::make_unique<Piece>();
        piece->entry = entry;
        piece->index = index;
        const qint64 length = std::min(kPieceSize, size - qint64(index) * kPieceSize);
        QByteArray input = tail;
        input.resize(tail.size() + length);
        const qint64 read = readFully(fd, input.data() + tail.size(), length);
        if (read < 0)
            failToRead(path, errno);
        if (read < length)
            throw ArchiveError(ArchiveError::Domain::zip, EIO,
                               shown(path)
                                   + QStringLiteral(" became shorter while it was compressed"));
        const qsizetype dictionary = tail.size();
        const bool last = index + 1 == entry->pieces;
        if (!last)
            tail = input.right(kDictionarySize);
        piece->compressed =
            QtConcurrent::run(ComputePool::instance(), [input = std::move(input), dictionary, last,
                                                        mayStore = entry->pieces == 1] {
                return compressPiece(input, dictionary, last, mayStore);
            });
        enqueue(std::move(piece));
    }
}

void ZipWriter::enqueue(std::unique_ptr<Piece> piece)
{
    m_inFlight.push_back(std::move(piece));
    while (qsizetype(m_inFlight.size()) > m_piecesInFlight)
        writeOldest();
}

void ZipWriter::writeOldest()
{
    const std::unique_ptr<Piece> piece = std::move(m_inFlight.front());
    m_inFlight.pop_front();
    Entry& entry = *piece->entry;
    ZipPieces::PieceResult result;
    if (piece->compressed.isValid()) {
        result = piece->compressed.result();
        if (result.error)
            throw ArchiveError(ArchiveError::Domain::zip, result.error,
                               QStringLiteral("cannot compress ") + shown(entry.name)
                                   + QStringLiteral(": ")
                                   + QString::fromLocal8Bit(std::strerror(result.error)));
    } else {
        result.data = piece->literal;
        result.length = piece->literal.size();
        result.crc = quint32(::crc32_z(0, reinterpret_cast<const Bytef*>(result.data.constData()),
                                       size_t(result.data.size())));
        result.stored = true;
    }
    if (piece->index == 0) {
        if (entry.pieces == 1) {
            entry.method = result.stored ? kStored : kDeflated;
            entry.crc = result.crc;
            entry.size = quint64(result.length);
            entry.compressedSize = quint64(result.data.size());
        }
        beginEntry(entry);
        m_entries.append(piece->entry);
    }
    write(result.data);
    if (entry.pieces > 1) {
        entry.crc = piece->index == 0
                        ? result.crc
                        : quint32(::crc32_combine(entry.crc, result.crc, z_off_t(result.length)));
        entry.size += quint64(result.length);
        entry.compressedSize += quint64(result.data.size());
        if (piece->index + 1 == entry.pieces)
            endEntry(entry);
    }
}

void ZipWriter::beginEntry(Entry& entry)
{
    // Linux paths stay far below this; a name the header cannot hold is never cut short.
    if (entry.name.size() > 0xffff)
        throw ArchiveError(ArchiveError::Domain::zip, ENAMETOOLONG,
                           QStringLiteral("the name of %1 is too long for an archive")
                               .arg(shown(entry.name.left(200))));
    entry.headerOffset = m_offset;
    const quint16 flags = needsUtf8Flag(entry.name) ? kUtf8Flag : 0;
    const quint32 when = dosDateTime(entry.mtime);
    const QByteArray timestamp = timestampField(entry.mtime);
    QByteArray header;
    put32(header, kLocalSignature);
    put16(header, entry.zip64 ? kZip64Version : kVersion);
    put16(header, flags);
    put16(header, entry.method);
    put16(header, quint16(when & 0xffff));
    put16(header, quint16(when >> 16));
    // A file of several pieces gets its checksum and sizes once they are known (`endEntry`).
    put32(header, entry.crc);
    put32(header, entry.zip64 ? k32BitLimit : quint32(entry.compressedSize));
    put32(header, entry.zip64 ? k32BitLimit : quint32(entry.size));
    put16(header, quint16(entry.name.size()));
    put16(header, quint16(timestamp.size() + (entry.zip64 ? 20 : 0)));
    header += entry.name;
    header += timestamp;
    if (entry.zip64) {
        put16(header, 0x0001);
        put16(header, 16);
        put64(header, entry.size);
        put64(header, entry.compressedSize);
    }
    write(header);
}

void ZipWriter::endEntry(Entry& entry)
{
    flush();
    QByteArray crc;
    put32(crc, entry.crc);
    QByteArray sizes;
    const qint64 sizesAt = entry.zip64 ? qint64(entry.headerOffset + 30 + entry.name.size() + 9 + 4)
                                       : qint64(entry.headerOffset + 18);
    if (entry.zip64) {
        put64(sizes, entry.size);
        put64(sizes, entry.compressedSize);
    } else {
        put32(sizes, quint32(entry.compressedSize));
        put32(sizes, quint32(entry.size));
    }
    for (const auto& [bytes, at] : {std::pair{crc, qint64(entry.headerOffset + 14)},
                                    std::pair{sizes, sizesAt}}) {
        if (::pwrite(m_fd, bytes.constData(), size_t(bytes.size()), off_t(at)) != bytes.size())
            failToWrite(errno);
    }
}

void ZipWriter::finish()
{
    while (!m_inFlight.empty())
        writeOldest();
    writeCentralDirectory();
    flush();
}

void ZipWriter::writeCentralDirectory()
{
    const quint64 start = m_offset;
    for (const std::shared_ptr<Entry>& pointer : std::as_const(m_entries)) {
        const Entry& entry = *pointer;
        const bool farOffset = entry.headerOffset >= k32BitLimit;
        QByteArray zip64;
        if (entry.zip64 || farOffset) {
            QByteArray fields;
            if (entry.zip64) {
                put64(fields, entry.size);
                put64(fields, entry.compressedSize);
            }
            if (farOffset)
                put64(fields, entry.headerOffset);
            put16(zip64, 0x0001);
            put16(zip64, quint16(fields.size()));
            zip64 += fields;
        }
        const QByteArray timestamp = timestampField(entry.mtime);
        const quint16 version = entry.zip64 || farOffset ? kZip64Version : kVersion;
        const quint32 when = dosDateTime(entry.mtime);
        const bool isFolder = S_ISDIR(entry.mode);
        QByteArray record;
        put32(record, kCentralSignature);
        put16(record, kUnixHost | version);
        put16(record, version);
        put16(record, needsUtf8Flag(entry.name) ? kUtf8Flag : 0);
        put16(record, entry.method);
        put16(record, quint16(when & 0xffff));
        put16(record, quint16(when >> 16));
        put32(record, entry.crc);
        put32(record, entry.zip64 ? k32BitLimit : quint32(entry.compressedSize));
        put32(record, entry.zip64 ? k32BitLimit : quint32(entry.size));
        put16(record, quint16(entry.name.size()));
        put16(record, quint16(timestamp.size() + zip64.size()));
        put16(record, 0);
        put16(record, 0);
        put16(record, 0);
        put32(record, (entry.mode & 0xffff) << 16 | (isFolder ? kMsDosFolder : 0));
        put32(record, clamped32(entry.headerOffset));
        record += entry.name;
        record += timestamp;
        record += zip64;
        write(record);
    }
    const quint64 size = m_offset - start;
    const quint64 count = quint64(m_entries.size());
    const bool zip64 = count >= 0xffff || start >= k32BitLimit || size >= k32BitLimit;
    QByteArray end;
    if (zip64) {
        const quint64 zip64End = m_offset;
        put32(end, kZip64EndSignature);
        put64(end, 44);
        put16(end, kUnixHost | kZip64Version);
        put16(end, kZip64Version);
        put32(end, 0);
        put32(end, 0);
        put64(end, count);
        put64(end, count);
        put64(end, size);
        put64(end, start);
        put32(end, kZip64LocatorSignature);
        put32(end, 0);
        put64(end, zip64End);
        put32(end, 1);
    }
    put32(end, kEndSignature);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint16(std::min<quint64>(count, 0xffff)));
    put16(end, quint16(std::min<quint64>(count, 0xffff)));
    put32(end, clamped32(size));
    put32(end, clamped32(start));
    put16(end, 0);
    write(end);
}

void ZipWriter::write(const char* data, qsizetype size)
{
    m_offset += quint64(size);
    if (m_buffer.size() + size <= kWriteBuffer) {
        m_buffer.append(data, size);
        return;
    }
    flush();
    if (size < kWriteBuffer) {
        m_buffer.append(data, size);
        return;
    }
    for (qsizetype done = 0; done < size;) {
        const ssize_t count = ::write(m_fd, data + done, size_t(size - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            failToWrite(count < 0 ? errno : ENOSPC);
        done += count;
    }
}

void ZipWriter::flush()
{
    for (qsizetype done = 0; done < m_buffer.size();) {
        const ssize_t count = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            failToWrite(count < 0 ? errno : ENOSPC);
        done += count;
    }
    m_buffer.clear();
}

void ZipWriter::failToRead(const QByteArray& path, int error)
{
    throw ArchiveError(ArchiveError::Domain::zip, error,
                       QStringLiteral("cannot read ") + shown(path) + QStringLiteral(": ")
                           + QString::fromLocal8Bit(std::strerror(error)));
}

void ZipWriter::failToWrite(int error) const
{
    throw ArchiveError(ArchiveError::Domain::zip, error,
                       QStringLiteral("cannot write the archive ") + m_shownName
                           + QStringLiteral(": ")
                           + QString::fromLocal8Bit(std::strerror(error)));
}
