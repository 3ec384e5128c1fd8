#include "Infrastructure/Platform/NewFile.h"

#include "Domain/Support/FileNameBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace NewFile {

int write(const QString& path, const QByteArray& contents)
{
    const QByteArray encoded = FileNameBytes::fromText(path);
    const int descriptor =
        ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return errno;
    int error = 0;
    for (qsizetype written = 0; written < contents.size() && error == 0;) {
        const ssize_t step = ::write(descriptor, contents.constData() + written,
                                     std::size_t(contents.size() - written));
        if (step > 0)
            written += step;
        else if (step < 0 && errno != EINTR)
            error = errno;
        else if (step == 0)
            error = ENOSPC;
    }
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(encoded.constData());
    return error;
}

} // namespace NewFile
