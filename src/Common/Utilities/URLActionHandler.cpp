#include "Common/Utilities/URLActionHandler.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Infrastructure/Logging/AppLog.h"

#include <QFileInfo>
#include <QStringDecoder>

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

// The percent-decoded UTF-8 text of `encoded`, or nothing when an escape or the UTF-8 is broken.
std::optional<QString> percentDecoded(QStringView encoded)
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
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isExistingFolder(const QUrl& url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}

} // namespace

URLActionHandler& URLActionHandler::shared()
{
    static URLActionHandler handler;
    return handler;
}

std::optional<URLAction> URLActionHandler::parse(const QString& rawUrl)
{
    const qsizetype colon = rawUrl.indexOf(u':');
    if (colon < 0 || QStringView(rawUrl).left(colon) != scheme)
        return std::nullopt;
    QStringView rest = QStringView(rawUrl).mid(colon + 1);
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest = rest.left(hash);
    QStringView query;
    bool hasQuery = false;
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        query = rest.mid(question + 1);
        hasQuery = true;
        rest = rest.left(question);
    }
    // Without "//" there is no authority and so no host.
    std::optional<QStringView> host;
    QStringView path = rest;
    if (rest.startsWith(u"//")) {
        QStringView authority = rest.mid(2);
        const qsizetype slash = authority.indexOf(u'/');
        path = slash >= 0 ? authority.mid(slash) : QStringView();
        authority = slash >= 0 ? authority.left(slash) : authority;
        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
            authority = authority.mid(at + 1);
        if (const qsizetype portColon = authority.lastIndexOf(u':'); portColon >= 0)
            authority = authority.left(portColon);
        host = authority;
    }

    QList<QUrl> urls;
    if (hasQuery) {
        for (const QStringView item : query.split(u'&')) {
            const qsizetype equals = item.indexOf(u'=');
            if (equals < 0 || percentDecoded(item.left(equals)) != QStringLiteral("paths"))
                continue;
            // An empty value, a broken escape or a relative path names nothing we can trust.
            const std::optional<QString> value = percentDecoded(item.mid(equals + 1));
            if (!value || !value->startsWith(u'/'))
                continue;
            urls.append(QUrl::fromLocalFile(*value));
        }
    }
    if (urls.isEmpty() || !host)
        return std::nullopt;
    if (*host == u"open")
        return URLAction{URLAction::Kind::open, urls};
    if (*host == u"bookmark" && path == u"/add")
        return URLAction{URLAction::Kind::addBookmark, urls};
    return std::nullopt;
}

void URLActionHandler::handle(const QString& rawUrl)
{
    std::optional<URLAction> action = parse(rawUrl);
    if (!action)
        return;
    QList<QUrl> kept;
    for (const QUrl& url : std::as_const(action->urls)) {
        const QFileInfo info(url.toLocalFile());
        if (action->kind == URLAction::Kind::open ? info.isDir() : info.exists())
            kept.append(url);
    }
    if (kept.isEmpty())
        return;
    m_pendingActions.append(URLAction{action->kind, kept});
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

void URLActionHandler::navigateTrusted(const QUrl& url, bool fromMenuBar)
{
    if (!isExistingFolder(url))
        return;
    m_pendingTrustedNavigations.append(TrustedNavigation{url, fromMenuBar});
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
