#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class UserDefaults;

// Where the manual is: online, the host in "manualHost" (an https address that packaging or the
// user sets; empty by default) with "/manual/manual.html" for Korean and
// "/en/manual/manual.html" for every other language; on disk, the README installed with the app.
// Pure except for the settings read and the look for the installed copy; any thread.
class ManualPage {
public:
    ManualPage() = delete;

    // The page for `languageCode` ("ko", "en", empty for none) on `host`; nothing when the
    // result is not a valid https address.
    static std::optional<QUrl> url(const QString& languageCode, const QString& host);
    // The page for the current locale's language on the configured host; nothing while no host
    // is set.
    static std::optional<QUrl> currentURL(const UserDefaults& defaults);

    // The README installed beside the program ("<prefix>/share/doc/tessaplume/README.md", found
    // from the program's folder or the XDG data folders), or nothing. A few stats.
    static std::optional<QString> installedCopy();

    // What Help says when it opens no page: no online manual is set up, or `page` could not be
    // opened; either way where the manual lies on disk (`copy`), or where to look for it.
    static QString unavailableText(const std::optional<QUrl>& page,
                                   const std::optional<QString>& copy);
};
