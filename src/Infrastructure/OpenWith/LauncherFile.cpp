#include "Infrastructure/OpenWith/LauncherFile.h"

#include <QFile>
#include <QFileInfo>

#include <glib.h>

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

Summary summary(const QString& path)
{
    if (QFileInfo(path).suffix() != QLatin1String("desktop"))
        return {QString(), path};
    Summary result;
    GKeyFile* keys = g_key_file_new();
    const QByteArray local = QFile::encodeName(path);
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
