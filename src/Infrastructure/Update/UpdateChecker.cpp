/*
 * Turns one feed request into either a result or a single kind of error. A check reads the app's
 * own build first, so a build that is no integer ends it before any request is made. It then
 * fetches the feed, tests the HTTP status, decodes the record, vets the download page and last
 * compares builds; each step relies on the one before having passed. Every failure on that path is
 * logged where it is met and leaves as an UpdateCheckError.
 */
#include "Infrastructure/Update/UpdateChecker.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/JsonDecodingError.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Infrastructure/Update/AppBundleInfo.h"
#include "Infrastructure/Update/UpdateCheckError.h"

UpdateChecker& UpdateChecker::shared()
{
    static UpdateChecker checker;
    return checker;
}

UpdateChecker::UpdateChecker(FeedRequest::Options request)
    : m_request(std::move(request))
    , m_queue(QStringLiteral("co.quenby.Tessaplume.updatechecker"))
{
}

QFuture<UpdateCheckResult> UpdateChecker::check()
{
    // The queued work uses this object's request options, so the checker must outlive it.
    return m_queue.async([this] { return checkNow(); });
}

UpdateCheckResult UpdateChecker::checkNow() const
{
    const std::optional<qint64> build = currentBuild();
    if (!build) {
        AppLog::error(LogCategory::update,
                      QStringLiteral("Update check aborted: CFBundleVersion is not an integer"));
        throw UpdateCheckError::missingBundleBuild();
    }

    const QUrl feed = feedURL();
    FeedRequest::Response response;
    // Caught only to be logged: the bare throw passes the same error on, its case and detail
    // unchanged.
    try {
        response = FeedRequest::get(feed, m_request);
    } catch (const UpdateCheckError& error) {
        AppLog::error(LogCategory::update,
                      QStringLiteral("Update check network error: ") + error.detail());
        throw;
    }
    if (response.statusCode < 200 || response.statusCode > 299) {
        AppLog::error(LogCategory::update, QStringLiteral("Update check bad status: ")
                                               + QString::number(response.statusCode));
        throw UpdateCheckError::badStatus(static_cast<int>(response.statusCode));
    }

    AppVersionInfo info;
    try {
        info = AppVersionInfo::fromJson(response.body);
    } catch (const JsonDecodingError& error) {
        AppLog::error(LogCategory::update,
                      QStringLiteral("Update check decode error: ") + error.description());
        throw UpdateCheckError::decode(error.description());
    }
    // Vetted before the builds are compared, so a foreign page fails the check even when the app
    // is up to date.
    if (!isTrustedDownload(info.downloadURL, feed)) {
        AppLog::error(LogCategory::update,
                      QStringLiteral("Update check refused a download page off the feed's host: ")
                          + info.downloadURL.toString());
        throw UpdateCheckError::foreignDownload(info.downloadURL);
    }
    // The version goes in last, so a "%1" inside the feed's text is not taken for a placeholder.
    AppLog::info(LogCategory::update, QStringLiteral("Update check: current=%1 remote=%2 v%3")
                                          .arg(*build)
                                          .arg(info.build)
                                          .arg(info.version));
    if (info.isNewerThan(*build))
        return {UpdateCheckResult::Kind::updateAvailable, *build, info};
    return {UpdateCheckResult::Kind::upToDate, *build, std::nullopt};
}

QUrl UpdateChecker::feedURL()
{
    return QUrl(UserSetting::text(Setting::updateFeedURL, UserDefaults::standard()).trimmed());
}

bool UpdateChecker::isTrustedDownload(const QUrl& download, const QUrl& feed)
{
    // The whole host must match, letter case aside, so a subdomain of the feed's host is refused.
    // A feed without a host matches nothing, since the download's host may not be empty.
    return download.isValid() && download.scheme() == u"https" && !download.host().isEmpty()
           && download.host().compare(feed.host(), Qt::CaseInsensitive) == 0
           && download.userInfo().isEmpty();
}

std::optional<qint64> UpdateChecker::currentBuild()
{
    const std::optional<QString> text = AppBundleInfo::current().build;
    return text ? parseBuild(*text) : std::nullopt;
}

QString UpdateChecker::currentVersion()
{
    return AppBundleInfo::current().shortVersion.value_or(QStringLiteral("?"));
}

std::optional<qint64> UpdateChecker::parseBuild(const QString& text)
{
    QStringView digits = text;
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // Only ASCII digits pass: toLongLong alone would accept surrounding spaces, and a second sign,
    // as in "+-5", stops here.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // The minus returns before the conversion because -9223372036854775808 fits in 64 bits while
    // its digits alone do not. "+42" gives 42; 9223372036854775808 overflows and gives nothing.
    const qint64 value = (negative ? u'-' + digits.toString() : digits.toString()).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
