#include "Infrastructure/Platform/FileStatus.h"

#include "Domain/Support/FileNameBytes.h"

#include <cstdlib>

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

bool sameObject(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace FileStatus
