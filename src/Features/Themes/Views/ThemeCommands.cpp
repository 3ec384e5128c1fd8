#include "Features/Themes/Views/ThemeCommands.h"

#include "Common/Utilities/ThemeManager.h"
#include "Domain/Support/Localization.h"
#include "Features/Themes/Views/ThemeSectionView.h"
#include "Features/Themes/Views/ThemesDialog.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

QString actionText(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

namespace ThemeCommands {

void install(QMenu& viewMenu, ThemeManager& manager, UserDefaults& defaults, QWidget* window)
{
    auto dialog = std::make_shared<QPointer<ThemesDialog>>();
    const auto openDialog = [dialog, &manager, &defaults, window] {
        if (!*dialog)
            *dialog = new ThemesDialog(manager, defaults, window);
        (*dialog)->show();
        (*dialog)->raise();
        (*dialog)->activateWindow();
        return (*dialog)->section();
    };

    viewMenu.addSeparator();
    QAction* save = viewMenu.addAction(L10n::text("menu.theme.save"));
    save->setObjectName(QStringLiteral("menu.theme.save"));
    QObject::connect(save, &QAction::triggered, &viewMenu,
                     [openDialog] { openDialog()->showNewThemeAlert(); });
    QAction* import = viewMenu.addAction(L10n::text("menu.theme.import"));
    import->setObjectName(QStringLiteral("menu.theme.import"));
    QObject::connect(import, &QAction::triggered, &viewMenu,
                     [openDialog] { openDialog()->importThemeFromFile(); });
    QAction* exportCurrent = viewMenu.addAction(L10n::text("menu.theme.export"));
    exportCurrent->setObjectName(QStringLiteral("menu.theme.export"));
    QObject::connect(exportCurrent, &QAction::triggered, &viewMenu, [openDialog, &manager] {
        openDialog()->exportTheme(manager.currentThemeName());
    });

    QMenu* themes = viewMenu.addMenu(L10n::text("menu.theme.themes"));
    themes->setObjectName(QStringLiteral("menu.theme.themes"));
    const auto update = [&manager, exportCurrent, themes, openDialog] {
        exportCurrent->setEnabled(manager.themeNames().contains(manager.currentThemeName()));
        themes->clear();
        for (const QString& name : manager.themeNames()) {
            QAction* apply = themes->addAction(actionText(name));
            apply->setCheckable(true);
            apply->setChecked(name == manager.currentThemeName());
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
        QObject::connect(manage, &QAction::triggered, themes, [openDialog] { openDialog(); });
    };
    update();
    QObject::connect(&manager, &ThemeManager::themeNamesChanged, themes, update);
    QObject::connect(&manager, &ThemeManager::currentThemeNameChanged, themes, update);
}

} // namespace ThemeCommands
