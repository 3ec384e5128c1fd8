/*
 * Lays out the deck's settings in three sections: which fixed chips appear, the measures of the
 * deck, and how a group opens. There is no logic of its own; SettingsForm's helpers tie each
 * control to its descriptor.
 */
#include "Features/Settings/Views/DeckSettingsView.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"

DeckSettingsView::DeckSettingsView(UserDefaults& defaults, QWidget* parent)
    : SettingsForm(defaults, parent)
{
    setObjectName(QStringLiteral("tessaplume"));
    const Section chips = addSection("settings.tessa_plume.favorites_section.header",
                                     "settings.tessa_plume.favorites_section.footer");
    addFlag(chips, Setting::tessaplumeShowHome);
    addFlag(chips, Setting::tessaplumeShowFavorites);
    addFlag(chips, Setting::tessaplumeShowRemoteConnections);
    addFlag(chips, Setting::tessaplumeShowRecentFolders);

    const Section size = addSection("", "settings.tessa_plume.footer");
    addNumber(size, Setting::tessaplumeVerticalPadding, "settings.tessa_plume.vertical_padding", 0,
              20);
    addNumber(size, Setting::tessaplumeVerticalMargin, "settings.tessa_plume.vertical_margin", 0,
              20);
    // The Appearance tab edits this same key with the same limits, 9 to 24, and its reset button
    // restores it too. Change the limits in both places.
    addNumber(size, Setting::tessaplumeFontSize, "settings.tessa_plume.font_size", 9, 24);

    const Section open = addSection("settings.tessa_plume.group_open_mode.section",
                                    "settings.tessa_plume.group_open_mode.footer");
    // The first text of each pair is the stored value, the second only its label, so translations
    // can change freely but "hover" and "click" cannot.
    addChoice(
        open, Setting::tessaplumeGroupOpenMode, "settings.tessa_plume.group_open_mode",
        {{QStringLiteral("hover"), L10n::text("settings.tessa_plume.group_open_mode.hover")},
         {QStringLiteral("click"), L10n::text("settings.tessa_plume.group_open_mode.click")}});
}
