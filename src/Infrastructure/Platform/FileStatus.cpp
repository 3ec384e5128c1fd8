#include "Infrastructure/Platform/FileStatus.h"

#include "Domain/Support/FileNameBytes.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace FileStatus {

QByteArray encoded(const QString& path)
{
    return FileNameBytes::fromText(path);
}

QString canonical(const QString& path)
{
    if (path.isEmpty())
        return {};
    char* resolved = ::realpath(encoded(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString text = FileNameBytes::toText(resolved);
    std::free(resolved);
    return text;
}

std::optional<struct stat> of(const QString& path)
{
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

std::optional<struct stat> followed(const QString& path)
{
    struct stat info {};
    if (::stat(encoded(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

bool exists(const QString& path)
{
    return of(path).has_value();
}

bool isFolder(const QString& path)
{
    const std::optional<struct stat> info = followed(path);
    return info && S_ISDIR(info->st_mode);
}

bool isWritable(const QString& path)
{
    return !path.isEmpty() && ::access(encoded(path).constData(), W_OK) == 0;
}

bool makeFolders(const QString& path)
{
    const QByteArray bytes = encoded(path);
    if (bytes.isEmpty())
        return false;
    // Each folder from the top down; one that exists, or appears meanwhile, is passed by.
    for (qsizetype slash = bytes.indexOf('/', 1);; slash = bytes.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? bytes : bytes.left(slash);
        if (!part.endsWith('/') && ::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    return isFolder(path);
}

bool sameObject(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace FileStatus
