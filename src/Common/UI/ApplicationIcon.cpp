#include "Common/UI/ApplicationIcon.h"

#include "Common/UI/SymbolIcon.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace ApplicationIcon {

QIcon of(const QString& iconKey)
{
    if (QFileInfo(iconKey).isAbsolute()) {
        if (QFileInfo(iconKey).isFile())
            return QIcon(iconKey);
    } else if (!iconKey.isEmpty() && !iconKey.contains(u'/')) {
        QString name = iconKey;
        for (const char* extension : {".png", ".svg", ".xpm"})
            if (name.endsWith(QLatin1String(extension)))
                name.chop(int(qstrlen(extension)));
        if (const QIcon themed = QIcon::fromTheme(name); !themed.isNull())
            return themed;
        for (const char* extension : {".png", ".svg", ".xpm"}) {
            const QString picture = QStandardPaths::locate(
                QStandardPaths::GenericDataLocation,
                QStringLiteral("pixmaps/") + name + QLatin1String(extension));
            if (!picture.isEmpty())
                return QIcon(picture);
        }
    }
    return SymbolIcon::icon(QStringLiteral("app"));
}

} // namespace ApplicationIcon
