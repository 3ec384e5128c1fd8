#include "Infrastructure/OpenWith/LauncherFile.h"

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
    Summary result;
    GKeyFile* keys = g_key_file_new();
    const QByteArray local = FileStatus::encoded(path);
    if (g_key_file_load_from_file(keys, local.constData(), G_KEY_FILE_NONE, nullptr)) {
        char* name = g_key_file_get_locale_string(keys, G_KEY_FILE_DESKTOP_GROUP,
                                                  G_KEY_FILE_DESKTOP_KEY_NAME, nullptr, nullptr);
        result.name = QString::fromUtf8(name);
        g_free(name);
        char* exec = g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP,
                                           G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr);
        // Split as the desktop splits it to run it, so quotes and escapes cannot hide the program.
        char** words = nullptr;
        if (exec && g_shell_parse_argv(exec, nullptr, &words, nullptr)) {
            result.program = QString::fromUtf8(words[0]);
            g_strfreev(words);
        }
        g_free(exec);
    }
    g_key_file_free(keys);
    return result;
}

} // namespace LauncherFile
