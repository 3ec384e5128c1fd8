/*
 * Turns a configured host and a language into the manual's web address, and finds a README on disk
 * for when no page opens. currentURL gathers the locale and the setting and leaves every check to
 * url. unavailableText looks nothing up itself: it words the page and copy that its caller passes
 * in.
 */
#include "Features/MenuBar/ViewModels/ManualPage.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace {

const QString readmeInData = QStringLiteral("doc/tessaplume/README.md");

} // namespace

std::optional<QUrl> ManualPage::url(const QString& languageCode, const QString& host)
{
    QString base = host.trimmed();
    // Both paths below start with a slash, so a host ending in "//" loses both here. A host of
    // slashes alone becomes empty, leaving a bare path without a scheme, which the https check
    // refuses.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString path = languageCode == QStringLiteral("ko")
                             ? QStringLiteral("/manual/manual.html")
                             : QStringLiteral("/en/manual/manual.html");
    const QUrl page(base + path, QUrl::StrictMode);
    // The manual opens in the browser: only a secure host qualifies.
    if (!page.isValid() || page.scheme() != QStringLiteral("https") || page.host().isEmpty())
        return std::nullopt;
    return page;
}

std::optional<QUrl> ManualPage::currentURL(const UserDefaults& defaults)
{
    const QLocale::Language language = QLocale().language();
    // The C locale names no language; its empty code gets the English path, like every code but
    // "ko".
    const QString code = language == QLocale::C ? QString() : QLocale::languageToCode(language);
    return url(code, UserSetting::text(Setting::manualHost, defaults));
}

std::optional<QString> ManualPage::installedCopy()
{
    // Beside the program first: an install under any prefix, then the desktop's data folders.
    QStringList candidates{QDir::cleanPath(QCoreApplication::applicationDirPath()
                                           + QStringLiteral("/../share/") + readmeInData)};
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        candidates << QDir(folder).filePath(readmeInData);
    // The first existing file wins, so for a program in /opt/app/bin the README under
    // /opt/app/share comes before one in the data folders. A directory of that name is passed
    // over.
    for (const QString& candidate : std::as_const(candidates)) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}

QString ManualPage::unavailableText(const std::optional<QUrl>& page,
                                    const std::optional<QString>& copy)
{
    const QString reason =
        page ? L10n::format(QStringLiteral("help.manual.open_failed %@"), {page->toString()})
             : L10n::text("help.manual.not_configured");
    const QString where = copy ? L10n::format(QStringLiteral("help.manual.installed_copy %@"),
                                              {QDir::toNativeSeparators(*copy)})
                               : L10n::text("help.manual.readme");
    return reason + QStringLiteral("\n\n") + where;
}
