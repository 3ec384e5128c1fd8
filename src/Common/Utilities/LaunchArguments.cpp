#include "Common/Utilities/LaunchArguments.h"

#include "Common/Utilities/URLActionHandler.h"
#include "Common/Utilities/UnambiguousText.h"
#include "Domain/Support/FileNameBytes.h"

#include <QDir>
#include <QUrl>

#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isAppURL(const QString& argument)
{
    return argument.startsWith(QStringLiteral("tessaplume:"));
}

bool isFileURL(const QString& argument)
{
    return argument.startsWith(QStringLiteral("file:"));
}

// Qt's options that take the next argument as their value ("-style fusion").
bool takesValue(const char* option)
{
    static const char* const withValue[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "style",
        "stylesheet", "session", "display", "name", "title", "geometry", "qwindowgeometry",
        "qwindowicon", "qwindowtitle"};
    const char* bare = option + (option[1] == '-' ? 2 : 1);
    for (const char* name : withValue) {
        if (std::strcmp(bare, name) == 0)
            return true;
    }
    return false;
}

bool namesAnItem(const QByteArray& workingFolder, const char* argument)
{
    struct stat info {};
    const QByteArray path = argument[0] == '/' ? QByteArray(argument)
                                                : workingFolder + '/' + QByteArray(argument);
    return ::lstat(path.constData(), &info) == 0;
}

bool isFolder(const QString& path)
{
    struct stat info {};
    return ::stat(FileNameBytes::fromText(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

namespace LaunchArguments {

CommandLine parted(int argc, char** argv, const QByteArray& workingFolder)
{
    CommandLine line;
    if (argc > 0)
        line.qtArguments.push_back(argv[0]);
    bool optionsEnded = false;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (!optionsEnded && std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument[0] == '-' && !namesAnItem(workingFolder, argument)) {
            line.qtArguments.push_back(argv[index]);
            if (takesValue(argument) && index + 1 < argc)
                line.qtArguments.push_back(argv[++index]);
            continue;
        }
        line.arguments.append(FileNameBytes::toText(argument));
    }
    return line;
}

QString workingFolder()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? FileNameBytes::toText(buffer) : QString();
}

QStringList absolutised(const QStringList& arguments, const QString& workingFolder)
{
    QStringList result;
    for (const QString& argument : arguments) {
        QString path = argument;
        if (isFileURL(argument)) {
            const QUrl url(argument);
            // "file:notes" is relative to the caller, as a path is.
            path = url.isValid() && url.host().isEmpty() ? FileNameBytes::localPath(url)
                                                         : QString();
            if (path.isEmpty()) {
                result.append(argument);
                continue;
            }
        }
        if (isAppURL(argument) || path.isEmpty())
            result.append(argument);
        else
            result.append(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path)));
    }
    return result;
}

QStringList route(const QStringList& arguments, URLActionHandler& handler)
{
    QStringList refused;
    for (const QString& argument : arguments) {
        if (isAppURL(argument))
            handler.handle(argument);
        else if (QDir::isAbsolutePath(argument) && isFolder(argument))
            handler.openFolder(QUrl::fromLocalFile(argument));
        else if (!argument.isEmpty())
            refused.append(UnambiguousText::fromBytes(FileNameBytes::fromText(argument)));
    }
    return refused;
}

} // namespace LaunchArguments
