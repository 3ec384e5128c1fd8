#include "Infrastructure/Platform/DirectoryEntries.h"

#include "Infrastructure/Platform/PosixError.h"

#include <cerrno>
#include <dirent.h>
#include <memory>

namespace DirectoryEntries {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

} // namespace

QList<QByteArray> names(const QByteArray& folderPath)
{
    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folderPath.constData()));
    if (!directory)
        throw PosixError::fromErrno();
    QList<QByteArray> result;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0)
                throw PosixError::fromErrno();
            return result;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        result.append(QByteArray(name));
    }
}

QByteArray join(const QByteArray& folder, const QByteArray& child)
{
    return folder.endsWith('/') ? folder + child : folder + '/' + child;
}

} // namespace DirectoryEntries
