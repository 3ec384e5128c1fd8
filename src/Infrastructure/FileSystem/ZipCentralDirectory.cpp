#include "Infrastructure/FileSystem/ZipCentralDirectory.h"

#include "Domain/Support/FileNameBytes.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kRecordSignature = 0x02014b50;
constexpr qsizetype kEndSize = 22;
constexpr qsizetype kZip64LocatorSize = 20;
constexpr qsizetype kZip64EndSize = 56;
constexpr qsizetype kRecordSize = 46;
// The end record and the longest comment it may carry.
constexpr qsizetype kLongestTail = kEndSize + 0xffff;
// More than any archive the app expands may list (50,000 entries of long names).
constexpr qint64 kLargestDirectory = 256LL << 20;

quint16 le16(const char* at)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(at);
    return quint16(bytes[0] | bytes[1] << 8);
}

quint32 le32(const char* at)
{
    return quint32(le16(at)) | quint32(le16(at + 2)) << 16;
}

quint64 le64(const char* at)
{
    return quint64(le32(at)) | quint64(le32(at + 4)) << 32;
}

class File {
public:
    explicit File(const QString& path)
        : m_fd(::open(FileNameBytes::fromText(path).constData(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~File()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::optional<qint64> size() const
    {
        struct stat info {};
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
            return std::nullopt;
        return qint64(info.st_size);
    }

    // Exactly `length` bytes at `offset`, else none.
    std::optional<QByteArray> read(qint64 offset, qint64 length) const
    {
        QByteArray bytes(length, Qt::Uninitialized);
        for (qint64 done = 0; done < length;) {
            const ssize_t count = ::pread(m_fd, bytes.data() + done, size_t(length - done),
                                          off_t(offset + done));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return std::nullopt;
            done += count;
        }
        return bytes;
    }

private:
    int m_fd;
};

struct Directory {
    qint64 offset = 0;
    qint64 size = 0;
    quint64 entries = 0;
};

// Where the directory lies, from the end record (or its Zip64 form); the last end record whose
// comment reaches exactly to the end of the file.
std::optional<Directory> locate(const File& file, qint64 fileSize)
{
    const qint64 tailStart = std::max<qint64>(0, fileSize - kLongestTail);
    const std::optional<QByteArray> tail = file.read(tailStart, fileSize - tailStart);
    if (!tail)
        return std::nullopt;
    for (qsizetype at = tail->size() - kEndSize; at >= 0; --at) {
        const char* end = tail->constData() + at;
        if (le32(end) != kEndSignature || at + kEndSize + le16(end + 20) != tail->size())
            continue;
        Directory directory{le32(end + 16), le32(end + 12), le16(end + 10)};
        const bool zip64 = directory.entries == 0xffff || directory.size == 0xffffffff
                           || directory.offset == 0xffffffff;
        if (!zip64)
            return directory;
        const qint64 locatorAt = tailStart + at - kZip64LocatorSize;
        const std::optional<QByteArray> locator =
            locatorAt >= 0 ? file.read(locatorAt, kZip64LocatorSize) : std::nullopt;
        if (!locator || le32(locator->constData()) != kZip64LocatorSignature)
            return std::nullopt;
        const std::optional<QByteArray> end64 =
            file.read(qint64(le64(locator->constData() + 8)), kZip64EndSize);
        if (!end64 || le32(end64->constData()) != kZip64EndSignature)
            return std::nullopt;
        return Directory{qint64(le64(end64->constData() + 48)),
                         qint64(le64(end64->constData() + 40)), le64(end64->constData() + 32)};
    }
    return std::nullopt;
}

} // namespace

namespace ZipCentralDirectory {

bool isWindowsHost(quint8 host)
{
    // MS-DOS and OS/2 FAT, OS/2 HPFS, NTFS (both numbers in use), VFAT.
    return host == 0 || host == 6 || host == 10 || host == 11 || host == 14;
}

quint32 Record::unixMode() const
{
    return host == 3 ? externalAttributes >> 16 : 0;
}

std::optional<QList<Record>> read(const QString& path)
{
    const File file(path);
    const std::optional<qint64> fileSize = file.size();
    if (!fileSize)
        return std::nullopt;
    const std::optional<Directory> directory = locate(file, *fileSize);
    if (!directory || directory->offset < 0 || directory->size < 0
        || directory->size > kLargestDirectory || directory->offset + directory->size > *fileSize)
        return std::nullopt;
    const std::optional<QByteArray> bytes = file.read(directory->offset, directory->size);
    if (!bytes)
        return std::nullopt;
    QList<Record> records;
    records.reserve(qsizetype(std::min<quint64>(directory->entries, 1u << 16)));
    for (qsizetype at = 0; at + kRecordSize <= bytes->size();) {
        const char* record = bytes->constData() + at;
        if (le32(record) != kRecordSignature)
            break;
        const qsizetype nameLength = le16(record + 28);
        const qsizetype next =
            at + kRecordSize + nameLength + le16(record + 30) + le16(record + 32);
        if (next > bytes->size())
            return std::nullopt;
        records.append({QByteArray(record + kRecordSize, nameLength), quint8(record[5]),
                        le32(record + 38)});
        at = next;
    }
    return records;
}

} // namespace ZipCentralDirectory
