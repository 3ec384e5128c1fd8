#include "Common/UI/MainWindowBands.h"

#include "Infrastructure/Platform/UserDefaults.h"

#include <algorithm>

namespace MainWindowBands {

namespace {

QString colourText(const UserDefaults& defaults, const char* key)
{
    return defaults.string(QString::fromLatin1(key), QStringLiteral("system"));
}

} // namespace

QString effectivePathBarFillRaw(const UserDefaults& defaults)
{
    if (defaults.boolean(QStringLiteral("pathBarMatchesToolbar")))
        return colourText(defaults, "tessaplumeBackgroundColor");
    if (defaults.boolean(QStringLiteral("pathBarMatchesFilePanel")))
        return colourText(defaults, "filePanelBackgroundColor");
    return colourText(defaults, "pathBarFillColor");
}

bool bottomBandActive(const UserDefaults& defaults)
{
    return defaults.string(QStringLiteral("pathBarPosition"), QStringLiteral("top"))
               == QStringLiteral("bottom")
           && effectivePathBarFillRaw(defaults) != QStringLiteral("system");
}

double deckBandHeight(const UserDefaults& defaults)
{
    return defaults.number(QStringLiteral("tessaplumeFontSize"), 13)
           + 2 * defaults.number(QStringLiteral("tessaplumeVerticalPadding"), 5)
           + 2 * defaults.number(QStringLiteral("tessaplumeVerticalMargin"), 4);
}

double toolbarBandHeight(const UserDefaults& defaults, bool deckShown)
{
    return 52 + (deckShown ? deckBandHeight(defaults) : 0);
}

double rightSidebarWidth(const UserDefaults& defaults)
{
    return std::clamp(defaults.number(QStringLiteral("rightSidebarWidth"), 280),
                      rightSidebarMinWidth, rightSidebarMaxWidth);
}

} // namespace MainWindowBands
