/*
 * Rewrites a PNG in one pass, copying its chunks into a new buffer while swapping in the given
 * text entries. withText() checks the entries and the signature first, then steps from chunk to
 * chunk with chunkAt() until IEND; bytes after that are not copied. The chunk views point into the
 * input, so they hold only while it does. CRCs of copied chunks are carried over, not checked.
 */
#include "Infrastructure/Thumbnails/PngTextChunks.h"

#include <QtEndian>

#include <zlib.h>

namespace PngTextChunks {

namespace {

constexpr QByteArrayView signature{"\x89PNG\r\n\x1a\n"};
// The length, the type and the CRC around a chunk's data.
constexpr qsizetype chunkOverhead = 12;

struct Chunk {
    QByteArrayView type;
    QByteArrayView data;
    // The whole chunk, length to CRC.
    QByteArrayView bytes;
};

// The chunk at `at`, when the bytes hold all of it.
std::optional<Chunk> chunkAt(QByteArrayView png, qsizetype at)
{
    // This test comes first so that the subtraction below cannot go negative: a 13-byte IHDR needs
    // 25 bytes in all.
    if (png.size() - at < chunkOverhead)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(png.data() + at);
    if (length > quint32(png.size() - at - chunkOverhead))
        return std::nullopt;
    return Chunk{png.sliced(at + 4, 4), png.sliced(at + 8, length),
                 png.sliced(at, chunkOverhead + length)};
}

bool isTextChunk(QByteArrayView type)
{
    return type == "tEXt" || type == "zTXt" || type == "iTXt";
}

bool fitsTextChunk(const Entry& entry)
{
    return !entry.key.isEmpty() && entry.key.size() <= 79 && !entry.key.contains('\0')
           && !entry.text.contains('\0');
}

void appendChunk(QByteArray& png, QByteArrayView type, const QByteArray& data)
{
    // Kept as an offset because the appends may move the buffer. Key "A" with text "bc" has 4
    // bytes of data, the NUL between them included, and makes a 16-byte chunk.
    const qsizetype start = png.size();
    png.resize(start + 4);
    qToBigEndian<quint32>(quint32(data.size()), png.data() + start);
    png.append(type.data(), type.size());
    png.append(data);
    // The CRC covers the type and the data.
    const uLong crc = ::crc32_z(0, reinterpret_cast<const Bytef*>(png.constData() + start + 4),
                                size_t(4 + data.size()));
    const qsizetype end = png.size();
    png.resize(end + 4);
    qToBigEndian<quint32>(quint32(crc), png.data() + end);
}

} // namespace

std::optional<QByteArray> withText(const QByteArray& png, const QList<Entry>& entries)
{
    for (const Entry& entry : entries) {
        if (!fitsTextChunk(entry))
            return std::nullopt;
    }
    if (!png.startsWith(signature))
        return std::nullopt;
    const auto replaced = [&](const Chunk& chunk) {
        if (!isTextChunk(chunk.type))
            return false;
        // Without a NUL the key comes out empty, which matches no entry since fitsTextChunk()
        // refuses empty keys.
        const QByteArrayView key =
            chunk.data.first(std::max<qsizetype>(chunk.data.indexOf('\0'), 0));
        return std::any_of(entries.begin(), entries.end(),
                           [&](const Entry& entry) { return entry.key == key; });
    };

    QByteArray result = signature.toByteArray();
    result.reserve(png.size() + entries.size() * 128);
    qsizetype at = signature.size();
    bool first = true;
    for (;;) {
        const std::optional<Chunk> chunk = chunkAt(png, at);
        if (!chunk || (first && chunk->type != "IHDR"))
            return std::nullopt;
        at += chunk->bytes.size();
        if (!replaced(*chunk))
            result.append(chunk->bytes.data(), chunk->bytes.size());
        if (first) {
            for (const Entry& entry : entries)
                appendChunk(result, "tEXt", entry.key + '\0' + entry.text);
            first = false;
        }
        // Each round moves at least 12 bytes on, so a PNG without IEND runs out of chunks and
        // gives none.
        if (chunk->type == "IEND")
            return result;
    }
}

} // namespace PngTextChunks
