#include "Infrastructure/Platform/TrashEmptier.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/ItemRemoval.h"
#include "Infrastructure/Platform/PosixError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace TrashEmptier {

namespace {

const QByteArray kRecordSuffix = QByteArrayLiteral(".trashinfo");

} // namespace

QStringList empty(const QString& itemsFolder)
{
    // By names as bytes: an item whose name is not valid text is removed like any other, never
    // passed over unseen.
    const QByteArray items = FileNameBytes::fromText(QDir::cleanPath(itemsFolder));
    const QByteArray trash = items.left(items.lastIndexOf('/'));
    const QByteArray infoFolder = trash + "/info";
    QList<QByteArray> names;
    try {
        names = DirectoryEntries::names(items);
    } catch (const PosixError& error) {
        // A Trash never used has no item folder; one that cannot be read is not empty.
        if (error.errorNumber() != ENOENT)
            return {itemsFolder + QStringLiteral(": ") + error.description()};
    }
    QStringList failed;
    for (const QByteArray& name : std::as_const(names)) {
        try {
            ItemRemoval::removeTree(DirectoryEntries::join(items, name));
        } catch (const PosixError&) {
            failed.append(FileNameBytes::toText(name));
            continue;
        }
        ::unlink(DirectoryEntries::join(infoFolder, name + kRecordSuffix).constData());
    }
    // Records whose item is gone (left by a program that deleted the item alone) describe
    // nothing; an emptied Trash keeps only the records of the items it could not remove.
    QList<QByteArray> records;
    try {
        records = DirectoryEntries::names(infoFolder);
    } catch (const PosixError&) {
    }
    for (const QByteArray& record : std::as_const(records)) {
        if (!record.endsWith(kRecordSuffix))
            continue;
        const QByteArray item =
            DirectoryEntries::join(items, record.chopped(kRecordSuffix.size()));
        struct stat info {};
        if (::lstat(item.constData(), &info) != 0 && errno == ENOENT)
            ::unlink(DirectoryEntries::join(infoFolder, record).constData());
    }
    // The cached folder sizes describe items that are gone now.
    ::unlink((trash + "/directorysizes").constData());
    return failed;
}

} // namespace TrashEmptier
