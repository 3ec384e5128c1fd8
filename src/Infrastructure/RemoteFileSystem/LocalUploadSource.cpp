/*
 * Opens the path first and judges the open descriptor afterwards, so the checks and the later
 * reads concern the same file even if the path is replaced meanwhile. The descriptor is managed by
 * hand until QFile takes it over; failures before that close it and throw.
 */
#include "Infrastructure/RemoteFileSystem/LocalUploadSource.h"

#include "Domain/Models/RemoteFileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/PosixError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LocalUploadSource {

std::unique_ptr<QFile> open(const QString& path)
{
    // Without waiting: a pipe would wait for a writer before it could be refused.
    const int descriptor = ::open(FileNameBytes::fromText(path).constData(),
                                  O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        throw RemoteFileSystemError::other(PosixError::fromErrno().description());
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        // Captured before close(), which may overwrite errno.
        const PosixError error = PosixError::fromErrno();
        ::close(descriptor);
        throw RemoteFileSystemError::other(error.description());
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        // A folder gets the system's own EISDIR text; other non-regular files share one localized
        // message.
        throw RemoteFileSystemError::other(S_ISDIR(status.st_mode)
                                               ? PosixError(EISDIR).description()
                                               : L10n::text("remote.error.upload_not_a_file"));
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw RemoteFileSystemError::other(file->errorString());
    }
    return file;
}

} // namespace LocalUploadSource
