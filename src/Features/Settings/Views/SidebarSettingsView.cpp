/*
 * Fills the settings form with the sidebar's options, one section after another. The helpers
 * inherited from `SettingsForm` tie each control to a setting descriptor, so the constructor only
 * chooses the order, labels, limits and dependencies. There is no saving step here.
 */
#include "Features/Settings/Views/SidebarSettingsView.h"

#include "Common/Utilities/StandardFolderTitle.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QCheckBox>

SidebarSettingsView::SidebarSettingsView(UserDefaults& defaults, QWidget* parent)
    : SettingsForm(defaults, parent)
{
    setObjectName(QStringLiteral("sidebar"));
    const Section startup = addSection("");
    addChoice(startup, Setting::sidebarStartupMode, "settings.sidebar_startup.label",
              {{QStringLiteral("favorites"), L10n::text("settings.sidebar_startup.favorites")},
               {QStringLiteral("tree"), L10n::text("settings.sidebar_startup.tree")}});

    const Section list = addSection("settings.sidebar.favorites_view.section",
                                    "settings.sidebar_row_padding.footer");
    // The padding range of 0 to 20 is written here and again for the tree below, while the font
    // size limits come from the setting's descriptor. A changed padding range has to be edited in
    // both places.
    addNumber(list, Setting::sidebarRowPadding, "settings.sidebar_row_padding.label", 0, 20);
    addNumber(list, Setting::sidebarFontSize, "settings.sidebar_font_size.label",
              Setting::sidebarFontSize.minimum, Setting::sidebarFontSize.maximum);
    const Section tree =
        addSection("settings.sidebar.tree_view.section", "settings.sidebar_font_size.footer");
    addNumber(tree, Setting::sidebarTreeRowPadding, "settings.sidebar_row_padding.label", 0, 20);
    addNumber(tree, Setting::sidebarTreeFontSize, "settings.sidebar_font_size.label",
              Setting::sidebarTreeFontSize.minimum, Setting::sidebarTreeFontSize.maximum);

    const Section favourites = addSection("settings.sidebar_items.favorites_header");
    using Kind = SidebarFavoriteKind;
    // The array order is the order of the check boxes. Each pair joins the setting to store with
    // the folder kind that supplies its title, so a mismatched pair would label a box with the
    // wrong folder.
    const std::pair<const SettingDescriptor*, Kind> standardFolders[] = {
        {&Setting::showFavoriteHome, Kind::home},
        {&Setting::showFavoriteDocuments, Kind::documents},
        {&Setting::showFavoriteDesktop, Kind::desktop},
        {&Setting::showFavoriteDownloads, Kind::downloads},
        {&Setting::showFavoriteApplications, Kind::applications},
        {&Setting::showFavoriteMovies, Kind::movies},
        {&Setting::showFavoriteMusic, Kind::music},
        {&Setting::showFavoritePictures, Kind::pictures},
    };
    // Named as the sidebar names them.
    for (const auto& [setting, kind] : standardFolders)
        addFlag(favourites, *setting)->setText(standardFolderTitle(kind));

    const Section sections = addSection("settings.sidebar_items.sections_header");
    addFlag(sections, Setting::showWorkspacesSection);
    addFlag(sections, Setting::showLocationsSection);
    QCheckBox* trash = addFlag(sections, Setting::showLocationTrash);
    // The trash box depends on the locations section being shown. The list names the setting the
    // condition depends on, and the lambda reads its value; the two must name the same setting.
    // `this->defaults()` is spelled out because the constructor's parameter hides the method of
    // that name.
    enableWhile(
        trash, {&Setting::showLocationsSection},
        [this] { return UserSetting::flag(Setting::showLocationsSection, this->defaults()); },
        false);
    addFlag(sections, Setting::showTagsSection);
    addFlag(sections, Setting::showSmartFoldersSection);
}
