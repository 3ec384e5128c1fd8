#include "Infrastructure/Platform/TrashEmptier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TrashEmptier {

QStringList empty(const QString& itemsFolder)
{
    QStringList failed;
    const QDir items(itemsFolder);
    const QString infoFolder = QFileInfo(itemsFolder).absolutePath() + QStringLiteral("/info/");
    const QFileInfoList entries =
        items.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const bool removed = entry.isDir() && !entry.isSymLink()
                                 ? QDir(entry.filePath()).removeRecursively()
                                 : QFile::remove(entry.filePath());
        if (!removed) {
            failed.append(entry.fileName());
            continue;
        }
        QFile::remove(infoFolder + entry.fileName() + QStringLiteral(".trashinfo"));
    }
    // The cached folder sizes describe items that are gone now.
    QFile::remove(QFileInfo(itemsFolder).absolutePath() + QStringLiteral("/directorysizes"));
    return failed;
}

} // namespace TrashEmptier
