/*
 * Works out the sidebar's background and text colour from stored settings, with `matchKey`
 * choosing between the file panels' values and the sidebar's own. Each call reads the settings
 * anew, so a caller can ask again whenever `isColorKey` accepts a changed key.
 */
#include "Features/RightSidebar/ViewModels/RightSidebarColors.h"

#include "Common/UI/ColorHex.h"
#include "Infrastructure/Platform/UserDefaults.h"

namespace RightSidebarColors {

namespace {

const QString matchKey = QStringLiteral("rightSidebarMatchesFilePanel");
const QString ownBackgroundKey = QStringLiteral("rightSidebarBackgroundColor");
const QString ownForegroundKey = QStringLiteral("rightSidebarForegroundColor");
const QString panelBackgroundKey = QStringLiteral("filePanelBackgroundColor");
const QString panelForegroundKey = QStringLiteral("filePanelForegroundColor");
const QString system = QStringLiteral("system");

} // namespace

QColor background(const UserDefaults& defaults, const QPalette& palette)
{
    if (defaults.boolean(matchKey, true))
        return ColorHex::colorFromHex(defaults.string(panelBackgroundKey, system))
            .value_or(palette.color(QPalette::Base));
    // `system` is checked before parsing because its fallback differs: it gives the Window colour,
    // while other text that is no colour gives Base.
    const QString own = defaults.string(ownBackgroundKey, system);
    if (own == system)
        return palette.color(QPalette::Window);
    return ColorHex::colorFromHex(own).value_or(palette.color(QPalette::Base));
}

std::optional<QColor> foreground(const UserDefaults& defaults)
{
    const QString& key = defaults.boolean(matchKey, true) ? panelForegroundKey : ownForegroundKey;
    return ColorHex::colorFromHex(defaults.string(key, system));
}

bool isColorKey(const QString& key)
{
    // `matchKey` counts too, since flipping it switches which pair is read. A key newly read above
    // must be added here.
    return key == matchKey || key == ownBackgroundKey || key == ownForegroundKey
           || key == panelBackgroundKey || key == panelForegroundKey;
}

} // namespace RightSidebarColors
