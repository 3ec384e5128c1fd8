/*
 * Adds the theme items to a menu and keeps them in step with the manager. Save, import, export and
 * manage go through the section opener at the moment they are chosen, while picking a theme in the
 * submenu calls the manager directly. One update function rebuilds the submenu, once at
 * installation and again when the names or the applied theme change.
 */
#include "Features/Themes/Views/ThemeCommands.h"

#include "Common/Utilities/ThemeManager.h"
#include "Domain/Support/Localization.h"
#include "Features/Themes/Views/ThemeSectionView.h"

#include <QAction>
#include <QMenu>

namespace {

// A single ampersand in an action's text marks a shortcut letter, so it is doubled to show
// literally: "A&B" becomes "A&&B".
QString actionText(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

namespace ThemeCommands {

void install(QMenu& viewMenu, ThemeManager& manager, SectionOpener openSection)
{
    // Runs `action` on the shown section.
    const auto withSection = [openSection](auto action) {
        return [openSection, action] {
            // The opener runs on each trigger, so no section pointer is kept between uses; a null
            // result drops the command.
            if (ThemeSectionView* section = openSection())
                action(section);
        };
    };

    viewMenu.addSeparator();
    QAction* save = viewMenu.addAction(L10n::text("menu.theme.save"));
    save->setObjectName(QStringLiteral("menu.theme.save"));
    QObject::connect(save, &QAction::triggered, &viewMenu,
                     withSection([](ThemeSectionView* section) { section->showNewThemeAlert(); }));
    QAction* import = viewMenu.addAction(L10n::text("menu.theme.import"));
    import->setObjectName(QStringLiteral("menu.theme.import"));
    QObject::connect(import, &QAction::triggered, &viewMenu,
                     withSection([](ThemeSectionView* section) { section->importThemeFromFile(); }));
    QAction* exportCurrent = viewMenu.addAction(L10n::text("menu.theme.export"));
    exportCurrent->setObjectName(QStringLiteral("menu.theme.export"));
    QObject::connect(exportCurrent, &QAction::triggered, &viewMenu,
                     withSection([&manager](ThemeSectionView* section) {
                         section->exportTheme(manager.currentThemeName());
                     }));

    QMenu* themes = viewMenu.addMenu(L10n::text("menu.theme.themes"));
    themes->setObjectName(QStringLiteral("menu.theme.themes"));
    const auto update = [&manager, exportCurrent, themes, withSection] {
        // Export works on a saved theme, so it is disabled while the applied name is empty or not
        // in the list.
        exportCurrent->setEnabled(manager.themeNames().contains(manager.currentThemeName()));
        themes->clear();
        for (const QString& name : manager.themeNames()) {
            QAction* apply = themes->addAction(actionText(name));
            apply->setCheckable(true);
            apply->setChecked(name == manager.currentThemeName());
            // The name is captured by value because the loop variable is gone by the time the
            // action is triggered.
            QObject::connect(apply, &QAction::triggered, themes,
                             [&manager, name] { manager.confirmApply(name); });
        }
        if (manager.themeNames().isEmpty()) {
            QAction* none = themes->addAction(L10n::text("settings.theme.empty"));
            none->setEnabled(false);
        }
        themes->addSeparator();
        QAction* manage = themes->addAction(L10n::text("menu.theme.manage"));
        manage->setObjectName(QStringLiteral("menu.theme.manage"));
        // The empty action is enough, because withSection has already opened the section.
        QObject::connect(manage, &QAction::triggered, themes,
                         withSection([](ThemeSectionView*) {}));
    };
    update();
    // With the submenu as context, these connections end when it is destroyed, along with the
    // pointers the function captures.
    QObject::connect(&manager, &ThemeManager::themeNamesChanged, themes, update);
    QObject::connect(&manager, &ThemeManager::currentThemeNameChanged, themes, update);
}

} // namespace ThemeCommands
