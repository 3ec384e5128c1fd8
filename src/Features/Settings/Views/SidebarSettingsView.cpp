#include "Features/Settings/Views/SidebarSettingsView.h"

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
    addNumber(list, Setting::sidebarRowPadding, "settings.sidebar_row_padding.label", 0, 20);
    addNumber(list, Setting::sidebarFontSize, "settings.sidebar_font_size.label",
              Setting::sidebarFontSize.minimum, Setting::sidebarFontSize.maximum);
    const Section tree =
        addSection("settings.sidebar.tree_view.section", "settings.sidebar_font_size.footer");
    addNumber(tree, Setting::sidebarTreeRowPadding, "settings.sidebar_row_padding.label", 0, 20);
    addNumber(tree, Setting::sidebarTreeFontSize, "settings.sidebar_font_size.label",
              Setting::sidebarTreeFontSize.minimum, Setting::sidebarTreeFontSize.maximum);

    const Section favourites = addSection("settings.sidebar_items.favorites_header");
    for (const SettingDescriptor* setting :
         {&Setting::showFavoriteHome, &Setting::showFavoriteDocuments,
          &Setting::showFavoriteDesktop, &Setting::showFavoriteDownloads,
          &Setting::showFavoriteApplications, &Setting::showFavoriteMovies,
          &Setting::showFavoriteMusic, &Setting::showFavoritePictures})
        addFlag(favourites, *setting);

    const Section sections = addSection("settings.sidebar_items.sections_header");
    addFlag(sections, Setting::showWorkspacesSection);
    addFlag(sections, Setting::showLocationsSection);
    QCheckBox* trash = addFlag(sections, Setting::showLocationTrash);
    enableWhile(
        trash, {&Setting::showLocationsSection},
        [this] { return UserSetting::flag(Setting::showLocationsSection, this->defaults()); },
        false);
    addFlag(sections, Setting::showTagsSection);
    addFlag(sections, Setting::showSmartFoldersSection);
}
