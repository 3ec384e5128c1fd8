#include "Domain/Models/FolderDisplayName.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>

namespace FolderDisplayName {

QString of(const QUrl& folder)
{
    QString path = folder.isLocalFile() ? folder.toLocalFile() : folder.path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (folder.isLocalFile() && !path.isEmpty()) {
        if (QDir::cleanPath(path) == homeTrashItemsPath())
            return L10n::text("sidebar.trash");
    }
    const QString component = path.section(u'/', -1);
    if (!component.isEmpty())
        return FileNameBytes::displayed(component);
    if (!folder.isLocalFile())
        return QStringLiteral("/");
    const QStorageInfo volume(path.isEmpty() ? QStringLiteral("/") : path);
    const QString name = volume.isValid() ? volume.displayName() : QString();
    return name.isEmpty() ? QStringLiteral("/") : name;
}

QString homeTrashItemsPath()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/Trash/files"));
}

} // namespace FolderDisplayName
