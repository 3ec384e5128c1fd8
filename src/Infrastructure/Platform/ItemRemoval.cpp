#include "Infrastructure/Platform/ItemRemoval.h"

#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/PosixError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ItemRemoval {

void removeTree(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        if (errno == ENOENT)
            return;
        throw PosixError::fromErrno();
    }
    if (!S_ISDIR(info.st_mode)) {
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            throw PosixError::fromErrno();
        return;
    }
    for (const QByteArray& name : DirectoryEntries::names(path))
        removeTree(DirectoryEntries::join(path, name));
    if (::rmdir(path.constData()) != 0 && errno != ENOENT)
        throw PosixError::fromErrno();
}

} // namespace ItemRemoval
