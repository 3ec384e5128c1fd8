#include "Common/Utilities/DragModifierResolver.h"

#include <QFile>

#include <sys/stat.h>

namespace {

std::optional<dev_t> volumeOf(const QUrl& url)
{
    struct stat info {};
    if (::stat(QFile::encodeName(url.toLocalFile()).constData(), &info) != 0)
        return std::nullopt;
    return info.st_dev;
}

} // namespace

namespace DragModifierResolver {

bool isSameVolume(const QUrl& source, const QUrl& destination)
{
    const std::optional<dev_t> from = volumeOf(source);
    const std::optional<dev_t> to = volumeOf(destination);
    if (!from || !to)
        return true;
    return *from == *to;
}

} // namespace DragModifierResolver
