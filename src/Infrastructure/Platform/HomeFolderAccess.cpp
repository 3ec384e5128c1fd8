#include "Infrastructure/Platform/HomeFolderAccess.h"

#include "Infrastructure/Platform/ItemReference.h"

#include <QFile>

#include <unistd.h>

namespace HomeFolderAccess {

bool startAccess(const QUrl& folder)
{
    if (!folder.isLocalFile())
        return false;
    const QByteArray path = QFile::encodeName(folder.toLocalFile());
    if (::access(path.constData(), R_OK | X_OK) != 0)
        return false;
    return ItemReference::startAccessing(folder);
}

} // namespace HomeFolderAccess
