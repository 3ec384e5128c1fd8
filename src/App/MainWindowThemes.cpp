#include "App/MainWindowThemes.h"

#include "Common/Utilities/ThemeManager.h"
#include "Domain/Models/SettingsTab.h"
#include "Features/Settings/Views/AppearanceSettingsView.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Features/Themes/Views/ThemeCommands.h"
#include "Features/Themes/Views/ThemeSectionView.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

// Every notice not yet shown, in one box; none when another part showed them already.
void showDamagedNotices(ThemeManager& themes, QWidget& window)
{
    const QStringList notices = themes.takeDamagedNotices();
    if (notices.isEmpty())
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessaplume"),
                                notices.join(QStringLiteral("\n\n")), QMessageBox::Ok, &window);
    box->setObjectName(QStringLiteral("themeRecoveryNotice"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

namespace MainWindowThemes {

void install(QMenu& viewMenu, UserDefaults& defaults, QWidget& window)
{
    ThemeManager& manager = ThemeManager::forDefaults(defaults);
    const QPointer<UserDefaults> settings(&defaults);
    const QPointer<ThemeManager> themes(&manager);
    // The snapshot of the applied theme is read when the manager is made, before any window.
    QTimer::singleShot(0, &window, [themes, &window] {
        if (themes)
            showDamagedNotices(*themes, window);
    });
    QObject::connect(&manager, &ThemeManager::damagedThemeKept, &window,
                     [themes, &window] {
                         if (themes)
                             showDamagedNotices(*themes, window);
                     });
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
