#include "Features/MenuBar/ViewModels/ManualPage.h"

#include "Infrastructure/Platform/UserDefaults.h"

#include <QLocale>

std::optional<QUrl> ManualPage::url(const QString& languageCode, const QString& host)
{
    QString base = host.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString path = languageCode == QStringLiteral("ko")
                             ? QStringLiteral("/manual/manual.html")
                             : QStringLiteral("/en/manual/manual.html");
    const QUrl page(base + path, QUrl::StrictMode);
    // The manual opens in the browser: only the maker's secure host qualifies.
    if (!page.isValid() || page.scheme() != QStringLiteral("https") || page.host().isEmpty())
        return std::nullopt;
    return page;
}

std::optional<QUrl> ManualPage::currentURL(const UserDefaults& defaults)
{
    const QLocale::Language language = QLocale().language();
    const QString code = language == QLocale::C ? QString() : QLocale::languageToCode(language);
    return url(code, defaults.string(hostKey, defaultHost));
}
