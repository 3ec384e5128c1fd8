#include "Infrastructure/Platform/NoReplaceRename.h"

#include "Domain/Support/FileNameBytes.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NoReplaceRename {

int rename(const QString& from, const QString& to)
{
    return renameBytes(FileNameBytes::fromText(from), FileNameBytes::fromText(to));
}

int renameBytes(const QByteArray& source, const QByteArray& target)
{
#if defined(__APPLE__)
    if (::renamex_np(source.constData(), target.constData(), RENAME_EXCL) == 0)
        return 0;
    return errno;
#else
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
        == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    // File systems without the flag: a hard link claims the target atomically for files; a
    // folder falls back to a check right before the rename.
    struct stat info {};
    if (::lstat(source.constData(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode)) {
        if (::link(source.constData(), target.constData()) != 0)
            return errno;
        if (::unlink(source.constData()) != 0) {
            const int unlinkError = errno;
            ::unlink(target.constData());
            return unlinkError;
        }
        return 0;
    }
    if (::lstat(target.constData(), &info) == 0)
        return EEXIST;
    if (::rename(source.constData(), target.constData()) != 0)
        return errno;
    return 0;
#endif
}

QString errorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace NoReplaceRename
