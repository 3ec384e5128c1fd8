#include "Infrastructure/Platform/DamagedFile.h"

#include <QDateTime>
#include <QFile>

namespace DamagedFile {

QString moveAside(const QString& filePath)
{
    const QString aside =
        filePath + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    return QFile::rename(filePath, aside) ? aside : QString();
}

} // namespace DamagedFile
