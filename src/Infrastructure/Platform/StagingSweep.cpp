#include "Infrastructure/Platform/StagingSweep.h"

#include <QDir>
#include <QFileInfo>

namespace StagingSweep {

int sweep(const QString& folder, const QDateTime& now)
{
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("Tessaplume-RemoteDrag-*")},
                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        const QDateTime modified = entry.lastModified();
        if (modified.isValid() && modified.secsTo(now) <= kMaxAgeSeconds)
            continue;
        if (QDir(entry.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace StagingSweep
