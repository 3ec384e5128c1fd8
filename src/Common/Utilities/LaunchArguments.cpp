#include "Common/Utilities/LaunchArguments.h"

#include "Common/Utilities/URLActionHandler.h"

#include <QDir>
#include <QUrl>

namespace {

bool isAppURL(const QString& argument)
{
    return argument.startsWith(QStringLiteral("tessaplume:"));
}

bool isFileURL(const QString& argument)
{
    return argument.startsWith(QStringLiteral("file:"));
}

} // namespace

namespace LaunchArguments {

QStringList absolutised(const QStringList& arguments, const QString& workingFolder)
{
    QStringList result;
    for (const QString& argument : arguments) {
        if (isAppURL(argument) || isFileURL(argument) || argument.isEmpty())
            result.append(argument);
        else
            result.append(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument)));
    }
    return result;
}

void route(const QStringList& arguments, URLActionHandler& handler)
{
    for (const QString& argument : arguments) {
        if (isAppURL(argument))
            handler.handle(argument);
        else if (isFileURL(argument))
            handler.openFolder(QUrl(argument));
        else if (QDir::isAbsolutePath(argument))
            handler.openFolder(QUrl::fromLocalFile(argument));
    }
}

} // namespace LaunchArguments
