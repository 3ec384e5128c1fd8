#include "Infrastructure/FileSystem/RegularFile.h"

#include "Domain/Support/FileNameBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

std::unique_ptr<QFile> open(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    const int fd =
        ::open(FileNameBytes::fromText(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // Reads of a regular file never wait on a writer; the flag goes so that libraries reading
    // through the descriptor see an ordinary file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

QString descriptorPath(const QFile& file)
{
    return QStringLiteral("/proc/self/fd/%1").arg(file.handle());
}

} // namespace RegularFile
