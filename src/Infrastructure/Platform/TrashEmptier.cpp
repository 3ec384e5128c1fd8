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
    // Records whose item is gone (left by a program that deleted the item alone) describe
    // nothing; an emptied Trash keeps only the records of the items it could not remove.
    const QDir records(infoFolder);
    for (const QString& record :
         records.entryList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden)) {
        const QString item = items.filePath(record.chopped(QStringLiteral(".trashinfo").size()));
        if (!QFileInfo::exists(item) && !QFileInfo(item).isSymLink())
            QFile::remove(infoFolder + record);
    }
    // The cached folder sizes describe items that are gone now.
    QFile::remove(QFileInfo(itemsFolder).absolutePath() + QStringLiteral("/directorysizes"));
    return failed;
}

} // namespace TrashEmptier
