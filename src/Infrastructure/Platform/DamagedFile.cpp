#include "Infrastructure/Platform/DamagedFile.h"

#include <QDateTime>
#include <QFile>

namespace DamagedFile {

namespace {
constexpr int kCopiesPerSecond = 1000;
}

QString asidePath(const QString& filePath, const QString& stamp, int n)
{
    const QString first = filePath + QStringLiteral(".corrupt-") + stamp;
    return n == 1 ? first : first + u'-' + QString::number(n);
}

QString stampOfNow()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString moveAside(const QString& filePath)
{
    const QString stamp = stampOfNow();
    for (int n = 1; n <= kCopiesPerSecond; ++n) {
        const QString aside = asidePath(filePath, stamp, n);
        // The rename refuses an existing target, so a copy kept earlier in this second stays.
        if (QFile::rename(filePath, aside))
            return aside;
        if (!QFile::exists(aside))
            return {};
    }
    return {};
}

} // namespace DamagedFile
