#include "Infrastructure/Platform/RenameNoReplace.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>

int renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#if defined(Q_OS_MACOS)
    const int result = ::renamex_np(source.constData(), target.constData(), RENAME_EXCL);
#else
    const int result =
        ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
#endif
    return result == 0 ? 0 : errno;
}
