#include "Infrastructure/FileSystem/XdgFolders.h"

#include "Infrastructure/FileSystem/SystemFolderURLs.h"

#include <QDir>
#include <QFile>

namespace {

// An XDG base variable when it holds an absolute path, else its default below the login
// user's real home (tests point $HOME elsewhere; the real home is what the user sees).
QString baseFolder(const char* variable, const QString& fallbackChild)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return SystemFolderURLs::realHomePath() + u'/' + fallbackChild;
}

} // namespace

namespace XdgFolders {

QString userApplications()
{
    return baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share"))
           + QStringLiteral("/applications");
}

QString systemApplications()
{
    return QStringLiteral("/usr/share/applications");
}

QString config()
{
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString videos()
{
    const QString home = SystemFolderURLs::realHomePath();
    // "user-dirs.dirs" holds shell-style lines: XDG_VIDEOS_DIR="$HOME/Videos".
    QFile dirs(config() + QStringLiteral("/user-dirs.dirs"));
    if (dirs.open(QIODevice::ReadOnly)) {
        while (!dirs.atEnd()) {
            const QString line = QString::fromUtf8(dirs.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("XDG_VIDEOS_DIR=")))
                continue;
            QString value = line.mid(15);
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            if (value.startsWith(QLatin1String("$HOME")))
                value = home + value.mid(5);
            if (QDir::isAbsolutePath(value) && QDir::cleanPath(value) != home)
                return QDir::cleanPath(value);
        }
    }
    return home + QStringLiteral("/Videos");
}

} // namespace XdgFolders
