#include "ActionHandOver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextStream>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Absolute, without a trailing slash ("/" stays "/").
QByteArray normalised(const QByteArray& path, const QByteArray& workingDirectory)
{
    QByteArray absolute = path.startsWith('/') ? path
                          : workingDirectory.endsWith('/') ? workingDirectory + path
                                                           : workingDirectory + '/' + path;
    while (absolute.size() > 1 && absolute.endsWith('/'))
        absolute.chop(1);
    return absolute;
}

// The local path of a "file:" URI as bytes, or nothing for any other address.
std::optional<QByteArray> localPath(const QByteArray& uri)
{
    const QUrl url = QUrl::fromEncoded(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"file"
        || !(url.host().isEmpty() || url.host() == u"localhost"))
        return std::nullopt;
    // The encoded path decodes to the exact bytes, whether or not they are UTF-8.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/'))
        return std::nullopt;
    return path;
}

} // namespace

QStringList ActionHandOver::menuTitles()
{
    return {QStringLiteral("Open in Tessaplume"), QStringLiteral("Add to Tessaplume")};
}

std::optional<ActionHandOver::Request>
ActionHandOver::parse(const QList<QByteArray>& arguments, const QByteArray& workingDirectory)
{
    if (arguments.isEmpty())
        return std::nullopt;
    Request request;
    if (arguments.first() == "open")
        request.action = AppURLBuilder::Action::open;
    else if (arguments.first() == "add")
        request.action = AppURLBuilder::Action::addBookmark;
    else
        return std::nullopt;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments.at(i);
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--target" || argument == "--target-uri")) {
            if (++i >= arguments.size())
                return std::nullopt;
            const QByteArray value = arguments.at(i);
            // File managers leave the variable empty when they show no local folder.
            if (value.isEmpty())
                continue;
            const auto path = argument == "--target" ? std::optional<QByteArray>(value)
                                                     : localPath(value);
            if (path)
                request.targeted = normalised(*path, workingDirectory);
        } else if (!optionsEnded && argument.startsWith('-')) {
            return std::nullopt;
        } else if (!argument.isEmpty()) {
            request.selection.append(normalised(argument, workingDirectory));
        }
    }
    return request;
}

QList<QByteArray>
ActionHandOver::targetPaths(const Request& request,
                                  const std::function<bool(const QByteArray&)>& isFolder)
{
    QList<QByteArray> chosen;
    for (const QByteArray& path : request.selection) {
        if (request.action != AppURLBuilder::Action::open || isFolder(path))
            chosen.append(path);
    }
    // Files alone are opened themselves rather than dropped in silence.
    if (chosen.isEmpty())
        chosen = request.selection;
    if (!chosen.isEmpty())
        return chosen;
    if (request.targeted)
        return {*request.targeted};
    return {};
}

QString ActionHandOver::privateFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder = base + QStringLiteral("/Tessaplume");
    const QByteArray path = QFile::encodeName(folder);
    QDir().mkpath(base);
    ::mkdir(path.constData(), 0700);
    // Another user's folder, a link, or one others may write into would let them swap the list.
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != ::getuid() || (status.st_mode & 077) != 0)
        return {};
    return folder;
}

std::optional<QByteArray> ActionHandOver::handOverURL(AppURLBuilder::Action action,
                                                           const QList<QByteArray>& paths,
                                                           const QString& privateFolder,
                                                           QString* error)
{
    const std::optional<QByteArray> whole = AppURLBuilder::url(action, paths);
    if (!whole || whole->size() <= maxInlineURLBytes)
        return whole;
    if (privateFolder.isEmpty()) {
        if (error)
            *error = QStringLiteral("no private folder of this user for the list of paths");
        return std::nullopt;
    }
    QTemporaryFile list(privateFolder + QStringLiteral("/handover-XXXXXXXX"));
    list.setAutoRemove(false);
    if (!list.open() || list.write(*whole) != whole->size() || !list.flush()) {
        if (error)
            *error = QStringLiteral("cannot write the list of paths: ") + list.errorString();
        list.remove();
        return std::nullopt;
    }
    return AppURLBuilder::listURL(action, QFile::encodeName(QFileInfo(list.fileName()).fileName()));
}

bool ActionHandOver::open(const QByteArray& url)
{
    QString opener = qEnvironmentVariable("TESSAPLUME_URL_OPENER");
    if (opener.isEmpty())
        opener = QStringLiteral("xdg-open");
    return QProcess::startDetached(opener, {QString::fromLatin1(url)});
}

int ActionHandOver::run(const QList<QByteArray>& arguments,
                              const QByteArray& workingDirectory)
{
    QTextStream errors(stderr);
    if (arguments == QList<QByteArray>{QByteArrayLiteral("--menu")}) {
        QTextStream(stdout) << menuTitles().join(QLatin1Char('\n')) << '\n';
        return 0;
    }
    const auto request = parse(arguments, workingDirectory);
    if (!request) {
        errors << "usage: tessaplume-file-manager-actions (open|add) [--target PATH] "
                  "[--target-uri URI] [--] PATH...\n";
        return 2;
    }
    const QList<QByteArray> paths = targetPaths(*request, [](const QByteArray& path) {
        struct stat status {};
        return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
    });
    if (paths.isEmpty())
        return 0;
    QString problem;
    const std::optional<QByteArray> url =
        handOverURL(request->action, paths, privateFolder(), &problem);
    if (!url) {
        errors << "tessaplume-file-manager-actions: " << problem << '\n';
        return 1;
    }
    if (!open(*url)) {
        errors << "tessaplume-file-manager-actions: could not start the URL opener\n";
        return 1;
    }
    return 0;
}
