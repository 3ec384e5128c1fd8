#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class UserDefaults;

// The address of the online manual: the maker's host (setting "manualHost", an https address)
// with "/manual/manual.html" for Korean and "/en/manual/manual.html" for every other language.
// Pure except for the settings read; any thread.
class ManualPage {
public:
    ManualPage() = delete;

    static inline const QString hostKey = QStringLiteral("manualHost");
    static inline const QString defaultHost = QStringLiteral("https://tessaplume.quenby.co");

    // The page for `languageCode` ("ko", "en", empty for none) on `host`; nothing when the
    // result is not a valid https address.
    static std::optional<QUrl> url(const QString& languageCode, const QString& host);
    // The page for the current locale's language on the configured host.
    static std::optional<QUrl> currentURL(const UserDefaults& defaults);
};
