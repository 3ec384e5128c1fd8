#include "Domain/Models/NavigationHistory.h"

#include <QDir>

namespace {

void trimOldest(QList<QUrl>& list, qsizetype maxDepth)
{
    if (list.size() > maxDepth)
        list.remove(0, list.size() - std::max<qsizetype>(maxDepth, 0));
}

} // namespace

NavigationHistory::NavigationHistory(const QUrl& initialURL, qsizetype maxDepth)
    : current(standardized(initialURL))
    , maxDepth(maxDepth)
{
}

void NavigationHistory::push(const QUrl& url)
{
    const QUrl target = standardized(url);
    if (target == current)
        return;
    back.append(current);
    trimOldest(back, maxDepth);
    forward.clear();
    current = target;
}

std::optional<QUrl> NavigationHistory::goBack()
{
    if (back.isEmpty())
        return std::nullopt;
    QUrl previous = back.takeLast();
    forward.append(current);
    trimOldest(forward, maxDepth);
    current = previous;
    return previous;
}

std::optional<QUrl> NavigationHistory::goForward()
{
    if (forward.isEmpty())
        return std::nullopt;
    QUrl next = forward.takeLast();
    back.append(current);
    current = next;
    return next;
}

QUrl NavigationHistory::standardized(const QUrl& url)
{
    if (url.isLocalFile()) {
        QString path = QDir::cleanPath(url.toLocalFile());
        // Dot-dot segments above the root stay in a cleaned absolute path; the root is their end.
        while (path.startsWith(QLatin1String("/..")) && (path.size() == 3 || path.at(3) == u'/'))
            path = path.size() == 3 ? QStringLiteral("/") : path.mid(3);
        return QUrl::fromLocalFile(path);
    }
    return url.adjusted(QUrl::NormalizePathSegments);
}
