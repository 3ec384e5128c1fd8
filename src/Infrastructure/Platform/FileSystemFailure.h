#pragma once

#include "Domain/Models/FileSystemError.h"

// The error for a failed call on `path`: FileSystemError::fromErrno, except that an item that is
// missing only because its name is not valid text is reported as `unreadableName`. Any thread.
FileSystemError fileSystemFailure(int errorNumber, const QString& path);
