#include "Infrastructure/OpenWith/LauncherFile.h"

#include <QFileInfo>

namespace LauncherFile {

bool isLauncher(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    const QString suffix = info.suffix();
    if (suffix == QLatin1String("desktop"))
        return true;
    return suffix.compare(QLatin1String("appimage"), Qt::CaseInsensitive) == 0
           && info.isExecutable();
}

} // namespace LauncherFile
