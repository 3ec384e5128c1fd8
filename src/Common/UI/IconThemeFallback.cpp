#include "Common/UI/IconThemeFallback.h"

#include <QFileInfo>
#include <QIcon>

namespace IconThemeFallback {

namespace {

// An action icon every complete theme has; its absence means the theme is missing or partial.
const QString probeIcon = QStringLiteral("go-previous");

bool isInstalled(const QString& theme)
{
    for (const QString& folder : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(folder + u'/' + theme + QStringLiteral("/index.theme")))
            return true;
    }
    return false;
}

} // namespace

QStringList candidates()
{
    return {QStringLiteral("Adwaita"), QStringLiteral("breeze"), QStringLiteral("Tango"),
            QStringLiteral("oxygen")};
}

QString install()
{
    if (QIcon::hasThemeIcon(probeIcon))
        return {};
    const QString current = QIcon::themeName();
    const bool noRealTheme = current.isEmpty() || current == QStringLiteral("hicolor");
    for (const QString& theme : candidates()) {
        if (!isInstalled(theme))
            continue;
        if (noRealTheme)
            QIcon::setThemeName(theme);
        else
            QIcon::setFallbackThemeName(theme);
        if (QIcon::hasThemeIcon(probeIcon))
            return theme;
    }
    if (noRealTheme)
        QIcon::setThemeName(current);
    return {};
}

} // namespace IconThemeFallback
