#include "Infrastructure/OpenWith/LauncherFile.h"

#include "Infrastructure/FileSystem/LauncherEntry.h"
#include "Infrastructure/Platform/FileStatus.h"

#include <QFileInfo>

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LauncherFile {

bool isLauncher(const QString& path)
{
    if (path.isEmpty())
        return false;
    // By the name's bytes: QFileInfo would look for another name when it is not text.
    const std::optional<struct stat> status = FileStatus::followed(path);
    if (!status || !S_ISREG(status->st_mode))
        return false;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("desktop"))
        return true;
    return suffix.compare(QLatin1String("appimage"), Qt::CaseInsensitive) == 0
           && ::access(FileStatus::encoded(path).constData(), X_OK) == 0;
}

Summary summary(const QString& path)
{
    if (QFileInfo(path).suffix() != QLatin1String("desktop"))
        return {QString(), path};
    const std::optional<LauncherEntry> entry = LauncherEntry::read(path);
    if (!entry)
        return {};
    Summary result{entry->displayName, QString()};
    // Split as the desktop splits it to run it, so quotes and escapes cannot hide the program.
    const QByteArray exec = entry->exec.toUtf8();
    char** words = nullptr;
    if (!exec.isEmpty() && g_shell_parse_argv(exec.constData(), nullptr, &words, nullptr)) {
        result.program = QString::fromUtf8(words[0]);
        g_strfreev(words);
    }
    return result;
}

} // namespace LauncherFile
