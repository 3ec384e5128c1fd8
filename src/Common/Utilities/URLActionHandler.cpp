#include "Common/Utilities/URLActionHandler.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/HandOverList.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const QString scheme = QStringLiteral("tessaplume");

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The percent-decoded bytes of `encoded`, or nothing when an escape is broken.
std::optional<QByteArray> percentDecoded(QStringView encoded)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded[i];
        if (c == u'%') {
            if (i + 2 >= encoded.size())
                return std::nullopt;
            const int high = hexValue(encoded[i + 1]);
            const int low = hexValue(encoded[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.append(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            bytes.append(QStringView(&c, 1).toUtf8());
        }
    }
    return bytes;
}

// The URL's parts, split without normalising anything.
struct RawParts {
    std::optional<QStringView> host;
    QStringView path;
    QStringView query;
    bool hasQuery = false;
};

std::optional<RawParts> splitRaw(const QString& rawUrl)
{
    const qsizetype colon = rawUrl.indexOf(u':');
    if (colon < 0 || QStringView(rawUrl).left(colon) != scheme)
        return std::nullopt;
    RawParts parts;
    QStringView rest = QStringView(rawUrl).mid(colon + 1);
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest = rest.left(hash);
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        parts.query = rest.mid(question + 1);
        parts.hasQuery = true;
        rest = rest.left(question);
    }
    // Without "//" there is no authority and so no host.
    parts.path = rest;
    if (rest.startsWith(u"//")) {
        QStringView authority = rest.mid(2);
        const qsizetype slash = authority.indexOf(u'/');
        parts.path = slash >= 0 ? authority.mid(slash) : QStringView();
        authority = slash >= 0 ? authority.left(slash) : authority;
        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
            authority = authority.mid(at + 1);
        if (const qsizetype portColon = authority.lastIndexOf(u':'); portColon >= 0)
            authority = authority.left(portColon);
        parts.host = authority;
    }
    return parts;
}

std::optional<URLAction::Kind> kindOf(const RawParts& parts)
{
    if (!parts.host)
        return std::nullopt;
    if (*parts.host == u"open")
        return URLAction::Kind::open;
    if (*parts.host == u"bookmark" && parts.path == u"/add")
        return URLAction::Kind::addBookmark;
    return std::nullopt;
}

// The decoded values of the query items called `name`, in order; empty values left out.
QList<QByteArray> queryValues(const RawParts& parts, QStringView name)
{
    QList<QByteArray> values;
    if (!parts.hasQuery)
        return values;
    for (const QStringView item : parts.query.split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0 || percentDecoded(item.left(equals)) != name.toUtf8())
            continue;
        if (std::optional<QByteArray> value = percentDecoded(item.mid(equals + 1));
            value && !value->isEmpty())
            values.append(*value);
    }
    return values;
}

// Further leading slashes name the root all the same, but QUrl reads "//" as the start of a host
// and a third as a host left empty, which loses the path.
QByteArray withOneLeadingSlash(const QByteArray& path)
{
    qsizetype extra = 0;
    while (extra + 1 < path.size() && path.at(extra + 1) == '/')
        ++extra;
    return path.mid(extra);
}

bool exists(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0;
}

bool isExistingFolder(const QUrl& url)
{
    struct stat status {};
    return url.isLocalFile()
           && ::stat(FileNameBytes::fromText(url.toLocalFile()).constData(), &status) == 0
           && S_ISDIR(status.st_mode);
}

} // namespace

URLActionHandler& URLActionHandler::shared()
{
    static URLActionHandler handler;
    return handler;
}

std::optional<URLAction> URLActionHandler::parse(const QString& rawUrl)
{
    const std::optional<RawParts> parts = splitRaw(rawUrl);
    if (!parts)
        return std::nullopt;
    URLAction action;
    for (const QByteArray& path : queryValues(*parts, u"paths")) {
        // A relative path names nothing we can trust; nor does one with a NUL, which every
        // system call would cut short to another, existing path.
        if (!path.startsWith('/') || path.contains('\0'))
            continue;
        action.urls.append(QUrl::fromLocalFile(FileNameBytes::toText(withOneLeadingSlash(path))));
    }
    const std::optional<URLAction::Kind> kind = kindOf(*parts);
    if (!kind || action.urls.isEmpty())
        return std::nullopt;
    action.kind = *kind;
    return action;
}

std::optional<URLActionHandler::ListReference>
URLActionHandler::listReference(const QString& rawUrl)
{
    const std::optional<RawParts> parts = splitRaw(rawUrl);
    if (!parts)
        return std::nullopt;
    const std::optional<URLAction::Kind> kind = kindOf(*parts);
    const QList<QByteArray> names = queryValues(*parts, u"list");
    if (!kind || names.size() != 1)
        return std::nullopt;
    const QString name = QString::fromUtf8(names.first());
    if (!HandOverList::isListName(name))
        return std::nullopt;
    return ListReference{*kind, name};
}

std::optional<URLAction> URLActionHandler::existingTargets(const URLAction& action)
{
    URLAction kept{action.kind, {}};
    for (const QUrl& url : action.urls) {
        if (exists(FileNameBytes::fromText(url.toLocalFile())))
            kept.urls.append(url);
    }
    if (kept.urls.isEmpty())
        return std::nullopt;
    return kept;
}

void URLActionHandler::handle(const QString& rawUrl)
{
    if (const std::optional<ListReference> list = listReference(rawUrl)) {
        // A long selection: read, parse and check off the main thread.
        BlockingWorkPool::run([list = *list]() -> std::optional<URLAction> {
            const std::optional<QByteArray> contents = HandOverList::take(list.name);
            if (!contents)
                return std::nullopt;
            const std::optional<URLAction> action = parse(QString::fromLatin1(*contents));
            // The list must ask for what its reference said.
            if (!action || action->kind != list.kind)
                return std::nullopt;
            return existingTargets(*action);
        }).then(MainThread::continuationContext(), [this](const std::optional<URLAction>& action) {
            if (action)
                enqueue(*action);
        });
        return;
    }
    const std::optional<URLAction> action = parse(rawUrl);
    if (!action)
        return;
    if (const std::optional<URLAction> kept = existingTargets(*action))
        enqueue(*kept);
}

void URLActionHandler::enqueue(const URLAction& action)
{
    m_pendingActions.append(action);
    announce();
}

void URLActionHandler::openFolder(const QUrl& url)
{
    if (!isExistingFolder(url))
        return;
    AppLog::info(LogCategory::urlAction,
                 QStringLiteral("Launch Services folder open: ") + url.toLocalFile());
    m_pendingTrustedNavigations.append(TrustedNavigation{url, false});
    announce();
}

void URLActionHandler::navigateTrusted(const QUrl& url, bool fromTray)
{
    if (!isExistingFolder(url))
        return;
    m_pendingTrustedNavigations.append(TrustedNavigation{url, fromTray});
    announce();
}

QList<URLAction> URLActionHandler::takePendingActions()
{
    return std::exchange(m_pendingActions, {});
}

QList<TrustedNavigation> URLActionHandler::takePendingTrustedNavigations()
{
    return std::exchange(m_pendingTrustedNavigations, {});
}

void URLActionHandler::announce()
{
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeHandleURLAction);
}
