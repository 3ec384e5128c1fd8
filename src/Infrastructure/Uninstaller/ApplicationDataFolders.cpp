#include "Infrastructure/Uninstaller/ApplicationDataFolders.h"

#include "Infrastructure/Platform/AppFolders.h"

#include <QDir>

namespace {

QString fromEnvironment(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
}

} // namespace

ApplicationDataFolders ApplicationDataFolders::forHome(const QString& home)
{
    const QDir root(home);
    return {QDir::cleanPath(home),
            root.filePath(".config"),
            root.filePath(".local/share"),
            root.filePath(".cache"),
            root.filePath(".local/state"),
            root.filePath(".var/app"),
            root.filePath(".config/autostart"),
            {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}};
}

QString ApplicationDataFolders::applications() const
{
    return QDir(data).filePath(QStringLiteral("applications"));
}

ApplicationDataFolders ApplicationDataFolders::current()
{
    ApplicationDataFolders folders = forHome(AppFolders::realHome());
    folders.config = fromEnvironment("XDG_CONFIG_HOME", folders.config);
    folders.data = fromEnvironment("XDG_DATA_HOME", folders.data);
    folders.cache = fromEnvironment("XDG_CACHE_HOME", folders.cache);
    folders.state = fromEnvironment("XDG_STATE_HOME", folders.state);
    folders.autostart = QDir(folders.config).filePath("autostart");
    QStringList systemData;
    for (const QString& entry :
         qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry))
            systemData << QDir::cleanPath(entry);
    }
    if (!systemData.isEmpty())
        folders.systemData = systemData;
    return folders;
}
