#include "Infrastructure/Platform/FileSystemFailure.h"

#include "Infrastructure/Platform/DirectoryEntries.h"

#include <cerrno>

FileSystemError fileSystemFailure(int errorNumber, const QString& path)
{
    if (errorNumber == ENOENT && DirectoryEntries::isUnnamableItem(path))
        return FileSystemError(FileSystemError::Case::unreadableName, path, errorNumber);
    return FileSystemError::fromErrno(errorNumber, path);
}
