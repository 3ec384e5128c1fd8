#include "FinderSyncController.h"

#include <QDir>
#include <QProcess>
#include <QTextStream>
#include <QUrl>

namespace {

// Absolute, without a trailing slash ("/" stays "/").
QString normalised(const QString& path, const QString& workingDirectory)
{
    QString absolute = QDir::isAbsolutePath(path) ? path : QDir(workingDirectory).filePath(path);
    while (absolute.size() > 1 && absolute.endsWith(QLatin1Char('/')))
        absolute.chop(1);
    return absolute;
}

// The local path of a "file:" URI, or nothing for any other address.
std::optional<QString> localPath(const QString& uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty())
        return std::nullopt;
    return url.toLocalFile();
}

} // namespace

QStringList FinderSyncController::menuTitles()
{
    return {QStringLiteral("Open in Tessaplume"), QStringLiteral("Add to Tessaplume")};
}

std::optional<FinderSyncController::Request>
FinderSyncController::parse(const QStringList& arguments, const QString& workingDirectory)
{
    if (arguments.isEmpty())
        return std::nullopt;
    Request request;
    if (arguments.first() == u"open")
        request.action = AppURLBuilder::Action::open;
    else if (arguments.first() == u"add")
        request.action = AppURLBuilder::Action::addBookmark;
    else
        return std::nullopt;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == u"--target" || argument == u"--target-uri")) {
            if (++i >= arguments.size())
                return std::nullopt;
            const QString value = arguments.at(i);
            // File managers leave the variable empty when they show no local folder.
            if (value.isEmpty())
                continue;
            const auto path = argument == u"--target" ? std::optional<QString>(value)
                                                      : localPath(value);
            if (path)
                request.targeted = normalised(*path, workingDirectory);
        } else if (!optionsEnded && argument.startsWith(u'-')) {
            return std::nullopt;
        } else if (!argument.isEmpty()) {
            request.selection.append(normalised(argument, workingDirectory));
        }
    }
    return request;
}

QStringList FinderSyncController::targetPaths(const Request& request)
{
    if (!request.selection.isEmpty())
        return request.selection;
    if (request.targeted)
        return {*request.targeted};
    return {};
}

bool FinderSyncController::open(const QByteArray& url)
{
    QString opener = qEnvironmentVariable("TESSAPLUME_URL_OPENER");
    if (opener.isEmpty())
        opener = QStringLiteral("xdg-open");
    return QProcess::startDetached(opener, {QString::fromLatin1(url)});
}

int FinderSyncController::run(const QStringList& arguments, const QString& workingDirectory)
{
    if (arguments == QStringList{QStringLiteral("--menu")}) {
        QTextStream(stdout) << menuTitles().join(QLatin1Char('\n')) << '\n';
        return 0;
    }
    const auto request = parse(arguments, workingDirectory);
    if (!request) {
        QTextStream(stderr) << "usage: tessaplume-finder-ext (open|add) [--target PATH] "
                               "[--target-uri URI] [--] PATH...\n";
        return 2;
    }
    const auto url = AppURLBuilder::url(request->action, targetPaths(*request));
    if (!url)
        return 0;
    return open(*url) ? 0 : 1;
}
