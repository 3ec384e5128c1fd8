#include "TestServerFolder.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Not QDir::tempPath(): TMPDIR may point into the very private folder this avoids, or be long.
std::unique_ptr<QTemporaryDir> makeSweptFolder()
{
    return std::make_unique<QTemporaryDir>(
        QStringLiteral("/tmp/tessaplume-server-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
}

} // namespace

std::unique_ptr<QTemporaryDir> makeTestSocketFolder()
{
    // QTemporaryDir makes it for its owner alone.
    return makeSweptFolder();
}

std::unique_ptr<QTemporaryDir> makeTestServerFolder()
{
    auto folder = makeSweptFolder();
    if (folder->isValid())
        QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                  | QFileDevice::ExeOther);
    return folder;
}
