#include "Infrastructure/Platform/PosixError.h"

#include "Infrastructure/Platform/NoReplaceRename.h"

#include <cerrno>

PosixError PosixError::fromErrno()
{
    return PosixError(errno);
}

QString PosixError::localizationKey() const
{
    return QStringLiteral("posix.error");
}

QString PosixError::description() const
{
    return NoReplaceRename::errorText(m_errorNumber);
}
