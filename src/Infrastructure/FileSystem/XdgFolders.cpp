#include "Infrastructure/FileSystem/XdgFolders.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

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

struct UserFolderNames {
    QLatin1StringView variable;
    QLatin1StringView fallback;
};

constexpr UserFolderNames userFolderNames[] = {
    {QLatin1StringView("XDG_DESKTOP_DIR"), QLatin1StringView("Desktop")},
    {QLatin1StringView("XDG_DOCUMENTS_DIR"), QLatin1StringView("Documents")},
    {QLatin1StringView("XDG_DOWNLOAD_DIR"), QLatin1StringView("Downloads")},
    {QLatin1StringView("XDG_MUSIC_DIR"), QLatin1StringView("Music")},
    {QLatin1StringView("XDG_PICTURES_DIR"), QLatin1StringView("Pictures")},
    {QLatin1StringView("XDG_VIDEOS_DIR"), QLatin1StringView("Videos")},
};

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

QString userFolder(UserFolder folder)
{
    const UserFolderNames& wanted = userFolderNames[static_cast<int>(folder)];
    const QString home = SystemFolderURLs::realHomePath();
    const auto usable = [&home](QString value) -> std::optional<QString> {
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        if (value == QLatin1StringView("$HOME") || value.startsWith(QLatin1StringView("$HOME/")))
            value = home + value.mid(5);
        if (!QDir::isAbsolutePath(value) || QDir::cleanPath(value) == home)
            return std::nullopt;
        return QDir::cleanPath(value);
    };
    // "user-dirs.dirs" holds shell-style lines: XDG_VIDEOS_DIR="$HOME/Videos".
    QFile dirs(config() + QStringLiteral("/user-dirs.dirs"));
    if (dirs.open(QIODevice::ReadOnly)) {
        const QString prefix = wanted.variable + u'=';
        while (!dirs.atEnd()) {
            const QString line = QString::fromUtf8(dirs.readLine()).trimmed();
            if (line.startsWith(prefix))
                return usable(line.mid(prefix.size())).value_or(home + u'/' + wanted.fallback);
        }
    }
    if (const auto fromEnvironment = usable(qEnvironmentVariable(wanted.variable.data())))
        return *fromEnvironment;
    return home + u'/' + wanted.fallback;
}

QString userFolderTitle(UserFolder folder, const QString& title)
{
    const QString name = QFileInfo(userFolder(folder)).fileName();
    return name.isEmpty() || name == userFolderNames[static_cast<int>(folder)].fallback
               ? title
               : FileNameBytes::displayed(name);
}

QString videos()
{
    return userFolder(UserFolder::videos);
}

} // namespace XdgFolders
