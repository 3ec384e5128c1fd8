#include "App/MainWindowThemes.h"

#include "Common/Utilities/ThemeManager.h"
#include "Domain/Models/SettingsTab.h"
#include "Features/Settings/Views/AppearanceSettingsView.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Features/Themes/Views/ThemeCommands.h"
#include "Features/Themes/Views/ThemeSectionView.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QPointer>

namespace MainWindowThemes {

void install(QMenu& viewMenu, UserDefaults& defaults)
{
    ThemeManager& manager = ThemeManager::forDefaults(defaults);
    const QPointer<UserDefaults> settings(&defaults);
    const QPointer<ThemeManager> themes(&manager);
    AppearanceSettingsView::setThemeSectionFactory([settings, themes](QWidget* parent) -> QWidget* {
        if (!settings || !themes)
            return new QWidget(parent);
        return new ThemeSectionView(*themes, *settings, parent);
    });
    // A preview that was never applied ends with the settings window.
    SettingsView::addCloseAction([themes] {
        if (themes)
            themes->revertPreviewIfNeeded();
    });
    ThemeCommands::install(viewMenu, manager, [settings]() -> ThemeSectionView* {
        if (!settings)
            return nullptr;
        SettingsView* window = SettingsView::open(*settings, SettingsTab::appearance);
        return window->tabView(SettingsTab::appearance)->findChild<ThemeSectionView*>();
    });
}

} // namespace MainWindowThemes
