/*
 * Works out the app's folders from the environment and the platform's standard locations. Those
 * the app owns pass through ensured, which creates them on each request; the home folder is only
 * looked up. The home override is shared state, and its mutex must be held for each access.
 */
#include "Infrastructure/Platform/AppFolders.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ensured(const QString& path, bool privateFolder = false)
{
    QDir().mkpath(path);
    // mkpath leaves the mode to the umask, so it is narrowed afterwards, also on a folder that
    // already existed.
    if (privateFolder)
        ::chmod(QFile::encodeName(path).constData(), 0700);
    return path;
}

QMutex& overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& homeOverride()
{
    static QString path;
    return path;
}

} // namespace

namespace AppFolders {

QString applicationSupport()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                   + QStringLiteral("/Tessaplume"));
}

QString logs()
{
#ifdef Q_OS_MACOS
    return ensured(QDir::homePath() + QStringLiteral("/Library/Logs/Tessaplume"));
#else
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rules say a relative path is to be ignored, so it counts as unset.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return ensured(state + QStringLiteral("/Tessaplume/Logs"));
#endif
}

QString realHome()
{
    {
        // The inner block frees the mutex before the slower lookups below; the override is copied
        // out while it is still held.
        QMutexLocker lock(&overrideMutex());
        if (!homeOverride().isEmpty())
            return homeOverride();
    }
    // $HOME first, as the desktop's other programs and the XDG folders do; the password
    // database only when it is unset or relative.
    if (const QString home = qEnvironmentVariable("HOME"); QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    // The entry lives in static storage of the C library; decodeName makes a copy of the path.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return QFile::decodeName(entry->pw_dir);
    return QDir::homePath();
}

void setRealHomeOverride(const QString& path)
{
    QMutexLocker lock(&overrideMutex());
    // An empty path ends the override, as realHome tests for that.
    homeOverride() = path;
}

QString privateTemporary()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return ensured(base + QStringLiteral("/Tessaplume"), true);
}

} // namespace AppFolders
