#include "TestServerFolder.h"

#include <QCoreApplication>
#include <QFile>

std::unique_ptr<QTemporaryDir> makeTestServerFolder()
{
    // Not QDir::tempPath(): TMPDIR may point into the very private folder this avoids.
    auto folder = std::make_unique<QTemporaryDir>(
        QStringLiteral("/tmp/tessaplume-server-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    if (folder->isValid())
        QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                  | QFileDevice::ExeOther);
    return folder;
}
