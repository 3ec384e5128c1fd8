#include "Infrastructure/Platform/FolderCreation.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/PosixError.h"

#include <cerrno>
#include <sys/stat.h>

namespace FolderCreation {

void createWithParents(const QString& path)
{
    const QByteArray bytes = FileNameBytes::fromText(path);
    // Each "/" ends a part: the parts are made parents first, the whole path last.
    for (qsizetype end = bytes.indexOf('/', 1);; end = bytes.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? bytes : bytes.left(end);
        if (!part.isEmpty() && !part.endsWith('/') && ::mkdir(part.constData(), 0777) != 0
            && errno != EEXIST)
            throw PosixError::fromErrno();
        if (end < 0)
            break;
    }
    struct stat status {};
    if (::stat(bytes.constData(), &status) != 0)
        throw PosixError::fromErrno();
    if (!S_ISDIR(status.st_mode))
        throw PosixError(ENOTDIR);
}

} // namespace FolderCreation
