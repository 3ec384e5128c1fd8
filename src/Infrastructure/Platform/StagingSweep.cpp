#include "Infrastructure/Platform/StagingSweep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace StagingSweep {

int sweep(const QString& folder, const QDateTime& now)
{
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("Tessaplume-RemoteDrag-*"), QStringLiteral("handover-*")},
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        const QDateTime modified = entry.lastModified();
        if (modified.isValid() && modified.secsTo(now) <= kMaxAgeSeconds)
            continue;
        const bool dragOut = entry.isDir() && entry.fileName().startsWith(u"Tessaplume-");
        const bool list = entry.isFile() && entry.fileName().startsWith(u"handover-");
        if ((dragOut && QDir(entry.filePath()).removeRecursively())
            || (list && QFile::remove(entry.filePath())))
            ++removed;
    }
    return removed;
}

} // namespace StagingSweep
