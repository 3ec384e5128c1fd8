#include "Infrastructure/Platform/FileStatus.h"

#include <QFile>

namespace FileStatus {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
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

bool sameObject(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace FileStatus
