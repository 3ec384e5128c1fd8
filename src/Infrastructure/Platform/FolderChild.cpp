#include "Infrastructure/Platform/FolderChild.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

// The kernel's numbers and argument block of the relative attribute calls (Linux 6.13); the C
// library of this system predates them.
constexpr long getxattratCall = 464;
constexpr long listxattratCall = 465;

struct XattrArguments {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

// Cleared at the first ENOSYS: an older kernel answers the full paths from then on.
std::atomic<bool> relativeAttributes{true};

bool refusedAsUnknown(long result)
{
    if (result >= 0 || errno != ENOSYS)
        return false;
    relativeAttributes.store(false, std::memory_order_relaxed);
    return true;
}

} // namespace

FolderChild::FolderChild(int folder, QByteArray name, QByteArray path)
    : m_folder(folder)
    , m_name(std::move(name))
    , m_path(std::move(path))
{
}

FolderChild::FolderChild(const QByteArray& path)
    : FolderChild(AT_FDCWD, path, path)
{
}

bool FolderChild::status(struct statx& info, unsigned int mask, bool followLinks) const
{
    const int flags = AT_NO_AUTOMOUNT | (followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
    return ::statx(m_folder, m_name.constData(), flags, mask, &info) == 0
           && (info.stx_mask & STATX_TYPE) != 0;
}

int FolderChild::open(int flags) const
{
    return ::openat(m_folder, m_name.constData(), flags | O_CLOEXEC);
}

std::optional<QByteArray> FolderChild::attribute(const char* systemName) const
{
    // Tag lists and Finder info are far smaller; a larger value is read at its size.
    char buffer[1024];
    for (int attempt = 0; attempt < 4; ++attempt) {
        QByteArray grown;
        char* target = buffer;
        size_t capacity = sizeof buffer;
        if (attempt > 0) {
            const ssize_t size = ::getxattr(m_path.constData(), systemName, nullptr, 0);
            if (size < 0)
                return std::nullopt;
            grown.resize(qsizetype(size));
            target = grown.data();
            capacity = size_t(size);
        }
        long result = -1;
        if (attempt == 0 && relativeAttributes.load(std::memory_order_relaxed)) {
            XattrArguments arguments{std::uint64_t(std::uintptr_t(target)),
                                     std::uint32_t(capacity), 0};
            result = ::syscall(getxattratCall, m_folder, m_name.constData(), 0u, systemName,
                               &arguments, sizeof arguments);
            if (refusedAsUnknown(result))
                result = ::getxattr(m_path.constData(), systemName, target, capacity);
        } else {
            result = ::getxattr(m_path.constData(), systemName, target, capacity);
        }
        if (result >= 0)
            return attempt == 0 ? QByteArray(buffer, qsizetype(result)) : grown.left(result);
        // The value grew between the calls, or is larger than the first buffer: ask its size.
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QList<QByteArray>> FolderChild::attributeNames() const
{
    char buffer[1024];
    long length = -1;
    if (relativeAttributes.load(std::memory_order_relaxed)) {
        length = ::syscall(listxattratCall, m_folder, m_name.constData(), 0u, buffer,
                           sizeof buffer);
        if (refusedAsUnknown(length))
            length = ::listxattr(m_path.constData(), buffer, sizeof buffer);
    } else {
        length = ::listxattr(m_path.constData(), buffer, sizeof buffer);
    }
    QByteArray names;
    if (length >= 0) {
        names = QByteArray(buffer, qsizetype(length));
    } else if (errno == ERANGE) {
        const ssize_t size = ::listxattr(m_path.constData(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        names.resize(qsizetype(size));
        const ssize_t read = ::listxattr(m_path.constData(), names.data(), size_t(size));
        if (read < 0)
            return std::nullopt;
        names.truncate(qsizetype(read));
    } else {
        return std::nullopt;
    }
    QList<QByteArray> result;
    for (const QByteArray& name : names.split('\0')) {
        if (!name.isEmpty())
            result.append(name);
    }
    return result;
}
