#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "App/MainWindowToolbar.h"
#include "Common/UI/AppearanceModeApplier.h"
#include "Common/UI/ToolbarImageBackgroundView.h"
#include "Common/Utilities/ThemeManager.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/SettingsTab.h"
#include "Domain/Support/Localization.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Features/Themes/Views/ThemeSectionView.h"
#include "Infrastructure/Persistence/BackgroundImageStore.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/DamagedStateNotices.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"
#include "Support/ThemeBundleFixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const QString toolbarKey = QStringLiteral("toolbarBackgroundImageFilename");

class MainWindowThemesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStartup::prepareServices();
        DamagedStateNotices::shared().take();
        QDir(ThemeManager::themesDir()).removeRecursively();
        BackgroundImageStore::toolbar().removeAll();
        BackgroundImageStore::sidebar().removeAll();
        dir = TestSupport::makeScratchDir();
        QString failure;
        store = AppStartup::openObjectStore(dir->filePath("Tessaplume.sqlite"), failure);
        ASSERT_TRUE(store) << failure.toStdString();
        workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
    }

    void TearDown() override
    {
        if (SettingsView* settings = SettingsView::current())
            settings->close();
    }

    std::unique_ptr<MainWindow> showWindow(UserDefaults& defaults)
    {
        auto window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, defaults});
        window->resize(1200, 800);
        window->show();
        return window;
    }

    static void trigger(MainWindow& window, const char* name)
    {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }

    static void applyFromMenu(MainWindow& window, const QString& theme)
    {
        auto* themes = window.findChild<QMenu*>(QStringLiteral("menu.theme.themes"));
        ASSERT_TRUE(themes);
        for (QAction* action : themes->actions()) {
            if (action->text() == theme) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << theme.toStdString();
    }

    // The settings window's themes section, opened from the menu, with its file panels
    // answered by the test.
    ThemeSectionView* section(MainWindow& window)
    {
        trigger(window, "menu.theme.manage");
        SettingsView* settings = SettingsView::current();
        EXPECT_TRUE(settings);
        EXPECT_EQ(settings->selectedTab(), SettingsTab::appearance);
        auto* view = settings->tabView(SettingsTab::appearance)->findChild<ThemeSectionView*>();
        EXPECT_TRUE(view);
        view->setExportChooser([this](QWidget*, const QString& suggested) {
            suggestedName = suggested;
            return exportPath;
        });
        view->setImportChooser([this](QWidget*) { return importPath; });
        view->setRevealer([this](const QString& path) { revealed = path; });
        return view;
    }

    static void dismissAlerts(MainWindow&)
    {
        for (QMessageBox* box : SettingsView::current()->findChildren<QMessageBox*>())
            box->reject();
        QCoreApplication::processEvents();
    }

    QString pictureFile(const QColor& color)
    {
        const QString path = dir->filePath(QStringLiteral("picked.png"));
        TestSupport::writeFile(path, ThemeBundleFixture::png(color));
        return path;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<WorkspaceStore> workspaces;
    TransferCenter center;
    QString exportPath;
    QString importPath;
    QString suggestedName;
    QString revealed;
};

TEST_F(MainWindowThemesTest, SaveSwitchDeleteExportAndImportOnACleanProfile)
{
    UserDefaults defaults(dir->filePath("defaults.json"));
    auto window = showWindow(defaults);
    defaults.set("filePanelBackgroundColor", "#1C1C1E");
    const QString picture =
        BackgroundImageStore::toolbar().installImage(QUrl::fromLocalFile(pictureFile(Qt::magenta)));
    defaults.set(toolbarKey, picture);

    // Save the current look from the View menu.
    trigger(*window, "menu.theme.save");
    ASSERT_TRUE(SettingsView::current());
    auto* nameField =
        SettingsView::current()->findChild<QInputDialog*>(QStringLiteral("themeNameAlert"));
    ASSERT_TRUE(nameField);
    nameField->setTextValue(QStringLiteral("Night"));
    nameField->accept();
    ThemeManager& manager = ThemeManager::forDefaults(defaults);
    EXPECT_EQ(manager.currentThemeName(), QStringLiteral("Night"));

    // Change things, then switch back through the Themes submenu.
    defaults.set("filePanelBackgroundColor", "#FFFFFF");
    defaults.set(toolbarKey, QString());
    applyFromMenu(*window, QStringLiteral("Night"));
    EXPECT_EQ(defaults.string("filePanelBackgroundColor"), QStringLiteral("#1C1C1E"));
    EXPECT_EQ(defaults.string(toolbarKey), picture);

    // Export it, then delete a second theme through the section's buttons.
    exportPath = dir->filePath("Night.tptheme");
    ThemeSectionView* view = section(*window);
    QSignalSpy finished(view, &ThemeSectionView::bundleActionFinished);
    trigger(*window, "menu.theme.export");
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(suggestedName, QStringLiteral("Night.tptheme"));
    EXPECT_EQ(revealed, exportPath);
    EXPECT_EQ(view->themeActionInfo(), L10n::text("settings.theme.export.success"));
    EXPECT_TRUE(QFileInfo(exportPath).isFile());
    dismissAlerts(*window);
    EXPECT_FALSE(view->themeActionInfo());

    manager.saveNewTheme(QStringLiteral("Spare"));
    view->selectTheme(QStringLiteral("Spare"));
    view->findChild<QToolButton*>(QStringLiteral("themeRemoveButton"))->click();
    auto* confirm =
        SettingsView::current()->findChild<QMessageBox*>(QStringLiteral("themeDeleteConfirmation"));
    ASSERT_TRUE(confirm);
    for (QAbstractButton* button : confirm->buttons()) {
        if (confirm->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    }
    EXPECT_EQ(manager.themeNames(), QStringList{"Night"});
    EXPECT_FALSE(view->selectedTheme());
    window.reset();

    // A clean profile: no themes, no pictures, other settings.
    QDir(ThemeManager::themesDir()).removeRecursively();
    BackgroundImageStore::toolbar().removeAll();
    UserDefaults clean(dir->filePath("clean.json"));
    auto fresh = showWindow(clean);
    importPath = exportPath;
    ThemeSectionView* freshView = section(*fresh);
    QSignalSpy imported(freshView, &ThemeSectionView::bundleActionFinished);
    trigger(*fresh, "menu.theme.import");
    ASSERT_TRUE(imported.wait(20000));
    EXPECT_EQ(freshView->themeActionInfo(),
              L10n::format(QStringLiteral("settings.theme.import.success %@"), {"Night"}));
    dismissAlerts(*fresh);
    applyFromMenu(*fresh, QStringLiteral("Night"));
    EXPECT_EQ(clean.string("filePanelBackgroundColor"), QStringLiteral("#1C1C1E"));
    const QString importedPicture = clean.string(toolbarKey);
    EXPECT_NE(importedPicture, QString());
    const auto image = BackgroundImageStore::toolbar().loadImage(importedPicture);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::magenta));
}

TEST_F(MainWindowThemesTest, ClosingTheThemesWindowEndsAPreviewAndErrorsShowInAlerts)
{
    UserDefaults defaults(dir->filePath("defaults.json"));
    auto window = showWindow(defaults);
    defaults.set("focusColor", "#FF3B30");
    ThemeManager::forDefaults(defaults).saveNewTheme(QStringLiteral("Red"));
    defaults.set("focusColor", "#34C759");
    ThemeSectionView* view = section(*window);
    view->selectTheme(QStringLiteral("Red"));
    EXPECT_EQ(defaults.string("focusColor"), QStringLiteral("#FF3B30"));
    SettingsView::current()->close();
    EXPECT_EQ(defaults.string("focusColor"), QStringLiteral("#34C759"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(SettingsView::current());

    view = section(*window);
    view->saveNewTheme(QStringLiteral("Red"));
    EXPECT_EQ(view->themeActionError(), L10n::text("settings.theme.error.duplicate"));
    dismissAlerts(*window);
    importPath = dir->filePath("broken.tptheme");
    TestSupport::writeFile(importPath, "not a theme");
    QSignalSpy finished(view, &ThemeSectionView::bundleActionFinished);
    view->importThemeFromFile();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(view->themeActionError(), L10n::text("settings.theme.error.invalid_bundle"));
}

// A damaged theme file is kept aside and said once: the applied theme's snapshot at start over the
// main window, a saved theme when picked in Settings over Settings, which stays in front.
TEST_F(MainWindowThemesTest, ADamagedThemeFileIsToldOverTheWindowTheUserWorksInAndKept)
{
    const QString snapshot = ThemeManager::themesDir() + "/system_applied_theme_1.json";
    TestSupport::writeFile(snapshot, "{ damaged");
    TestSupport::writeFile(ThemeManager::themesDir() + "/Torn.json", "{ torn");
    UserDefaults defaults(dir->filePath("defaults.json"));
    auto window = showWindow(defaults);
    const auto shownNotice = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->objectName() == "damagedStateNotice" && box->isVisible())
                return box;
        }
        return static_cast<QMessageBox*>(nullptr);
    };
    const auto keptAs = [](const QString& file) {
        return QDir(ThemeManager::themesDir()).entryList({file + ".corrupt-*"}, QDir::Files);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNotice(); }, 10000));
    QMessageBox* notice = shownNotice();
    ASSERT_EQ(keptAs("system_applied_theme_1.json").size(), 1);
    EXPECT_TRUE(notice->text().contains(keptAs("system_applied_theme_1.json").first()))
        << notice->text().toStdString();
    EXPECT_EQ(notice->parentWidget(), window.get());
    EXPECT_FALSE(QFileInfo::exists(snapshot));
    notice->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownNotice(); }, 10000));

    ThemeSectionView* view = section(*window);
    SettingsView* settings = SettingsView::current();
    settings->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    view->selectTheme(QStringLiteral("Torn"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNotice(); }, 10000));
    notice = shownNotice();
    ASSERT_EQ(keptAs("Torn.json").size(), 1);
    EXPECT_TRUE(notice->text().contains(keptAs("Torn.json").first()))
        << notice->text().toStdString();
    EXPECT_FALSE(notice->text().contains("system_applied_theme_1")) << "said twice";
    EXPECT_EQ(notice->parentWidget(), settings);
    notice->accept();
}

TEST_F(MainWindowThemesTest, TheSidebarShowsTheToolbarPictureWhenAsked)
{
    UserDefaults defaults(dir->filePath("defaults.json"));
    auto window = showWindow(defaults);
    auto* sidebar = window->findChild<SidebarView*>();
    ASSERT_TRUE(sidebar);
    auto* background = sidebar->findChild<ToolbarImageBackgroundView*>();
    ASSERT_TRUE(background);
    defaults.set(toolbarKey, BackgroundImageStore::toolbar().installImage(
                                 QUrl::fromLocalFile(pictureFile(Qt::cyan))));
    EXPECT_TRUE(background->image().isNull());
    defaults.set("sidebarUseToolbarImage", true);
    EXPECT_FALSE(background->image().isNull());
    EXPECT_EQ(background->layoutMode(), ToolbarImageBackgroundView::LayoutMode::sidebarHeightFit);
    // Seen through the rows: an empty stretch low in the sidebar shows the picture.
    window->resize(1200, 1600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->height() > 1200; }, 10000));
    const QImage shown = sidebar->grab().toImage();
    EXPECT_EQ(shown.pixelColor(sidebar->width() / 2, sidebar->height() - 120), QColor(Qt::cyan));
    defaults.set("sidebarImageFit", "toolbarRatio");
    EXPECT_EQ(background->layoutMode(), ToolbarImageBackgroundView::LayoutMode::windowExtend);
    defaults.set("sidebarUseToolbarImage", false);
    EXPECT_TRUE(background->image().isNull());
}

TEST(AppThemes, TheShippedThemesAppearOnFirstStart)
{
    auto home = TestSupport::makeScratchDir();
    const QString shipped = home->path() + "/shipped";
    QDir().mkpath(shipped);
    ThemeBundleFixture::writeZip(shipped + "/Harbour.tptheme",
                                 ThemeBundleFixture::goodBundle("Harbour"));
    QProcess app;
    QProcessEnvironment environment = TestSupport::environmentWithHome(home->path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TESSAPLUME_THEMES_DIR", shipped);
    app.setProcessEnvironment(environment);
    app.start(TestSupport::appPath(), {});
    ASSERT_TRUE(app.waitForStarted(20000));
    const QString seeded = home->path() + "/.local/share/Tessaplume/themes/Harbour.json";
    const bool appeared = QTest::qWaitFor([&] { return QFileInfo(seeded).isFile(); }, 60000);
    app.terminate();
    if (!app.waitForFinished(20000)) {
        app.kill();
        app.waitForFinished(20000);
    }
    EXPECT_TRUE(appeared) << app.readAllStandardError().toStdString();
}

// A settings file found damaged at start takes the record of what seeding installed with it: the
// next start passes over each shipped theme already saved with the bundle's content, picture
// included, and a theme of the user's own named like a shipped one stays as it was.
TEST(AppThemes, ADamagedSettingsFileBringsNoCopiesOfTheShippedThemes)
{
    auto home = TestSupport::makeScratchDir();
    const QString shipped = home->path() + "/shipped";
    QDir().mkpath(shipped);
    ThemeBundleFixture::writeZip(shipped + "/Harbour.tptheme",
                                 ThemeBundleFixture::goodBundle("Harbour", {}, "shot.png"));
    ThemeBundleFixture::writeZip(shipped + "/Quay.tptheme", ThemeBundleFixture::goodBundle("Quay"));
    ThemeBundleFixture::writeZip(shipped + "/Pier.tptheme", ThemeBundleFixture::goodBundle("Pier"));
    const QString themes = home->path() + "/.local/share/Tessaplume/themes";
    const QByteArray usersPier = ThemeBundleFixture::themeJson({{"focusColor", "#A2845E"}});
    TestSupport::writeFile(themes + "/Pier.json", usersPier);
    const QString settings = home->path() + "/.config/Tessaplume/co.quenby.Tessaplume.json";

    // Runs the app until its settings file records that seeding ran to its end.
    const auto start = [&] {
        QProcess app;
        QProcessEnvironment environment = TestSupport::environmentWithHome(home->path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TESSAPLUME_THEMES_DIR", shipped);
        app.setProcessEnvironment(environment);
        app.start(TestSupport::appPath(), {});
        ASSERT_TRUE(app.waitForStarted(20000));
        const bool seeded = QTest::qWaitFor(
            [&] {
                QFile file(settings);
                return file.open(QIODevice::ReadOnly)
                       && file.readAll().contains("themesSeededBuild");
            },
            60000);
        app.terminate();
        if (!app.waitForFinished(20000)) {
            app.kill();
            app.waitForFinished(20000);
        }
        ASSERT_TRUE(seeded) << app.readAllStandardError().toStdString();
    };
    const auto saved = [&] {
        QStringList names = QDir(themes).entryList({"*.json"}, QDir::Files, QDir::Name);
        names.removeIf(
            [](const QString& name) { return name.startsWith("system_applied_theme_"); });
        return names.join(", ").toStdString();
    };
    const std::string installed = "Harbour.json, Pier (2).json, Pier.json, Quay.json";

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(saved(), installed);
    TestSupport::writeFile(settings, "{ torn");
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(QDir(home->path() + "/.config/Tessaplume")
                     .entryList({"co.quenby.Tessaplume.json.corrupt-*"}, QDir::Files)
                     .isEmpty());
    EXPECT_EQ(saved(), installed);
    QFile pier(themes + "/Pier.json");
    ASSERT_TRUE(pier.open(QIODevice::ReadOnly));
    EXPECT_EQ(pier.readAll(), usersPier);
}

// While a light theme is previewed a command that cannot act still looks so, and the delete
// button's label is a real minus sign.
TEST_F(MainWindowThemesTest, APreviewKeepsDisabledCommandsLookingDisabled)
{
    UserDefaults defaults(dir->filePath("defaults.json"));
    QObject app; // as at start-up, the palette follows the settings before any window does
    AppearanceModeApplier::follow(defaults, &app);
    auto window = showWindow(defaults);
    const auto system = qScopeGuard([] { AppearanceModeApplier::apply(AppearanceMode::system); });
    defaults.set("appearanceMode", "light");
    ThemeManager::forDefaults(defaults).saveNewTheme(QStringLiteral("Paper"));
    defaults.set("appearanceMode", "system");

    ThemeSectionView* view = section(*window);
    EXPECT_EQ(view->findChild<QToolButton*>(QStringLiteral("themeRemoveButton"))->text(),
              QString(QChar(0x2212)));
    view->selectTheme(QStringLiteral("Paper"));
    ASSERT_EQ(defaults.string("appearanceMode"), QStringLiteral("light"));
    auto* trash = window->findChild<QAction*>(QStringLiteral("toolbar.move_to_trash"));
    ASSERT_TRUE(trash);
    EXPECT_FALSE(trash->isEnabled()) << "nothing is selected";
    const QWidget* button = window->toolbar().toolBar()->widgetForAction(trash);
    ASSERT_TRUE(button);
    const QColor shown = button->palette().color(QPalette::Disabled, QPalette::ButtonText);
    const QColor usual = button->palette().color(QPalette::Active, QPalette::ButtonText);
    EXPECT_GE(std::abs(shown.lightness() - usual.lightness()), 60)
        << shown.name().toStdString() << " " << usual.name().toStdString();
}

// Over a sidebar picture, black or white, the rows' text keeps a band that it stands out from.
TEST_F(MainWindowThemesTest, SidebarTextStaysReadableOverAPicture)
{
    UserDefaults defaults(dir->filePath("defaults.json"));
    auto window = showWindow(defaults);
    auto* sidebar = window->findChild<SidebarView*>();
    ASSERT_TRUE(sidebar);
    const auto luminance = [](const QColor& color) {
        const auto linear = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
               + 0.0722 * linear(color.blueF());
    };
    const auto contrast = [&](const QColor& one, const QColor& other) {
        // minmax of two values by a list: of two temporaries it would return references to them.
        const auto [dark, light] = std::minmax({luminance(one), luminance(other)});
        return (light + 0.05) / (dark + 0.05);
    };
    for (const QColor picture : {QColor(Qt::black), QColor(Qt::white)}) {
        SCOPED_TRACE(picture.name().toStdString());
        defaults.set("sidebarBackgroundImageFilename",
                     BackgroundImageStore::sidebar().installImage(
                         QUrl::fromLocalFile(pictureFile(picture))));
        sidebar->rebuildNow();
        const SidebarRow* row = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const SidebarRow* candidate : sidebar->findChildren<SidebarRow*>())
                    if (candidate->isVisible() && candidate->height() > 10) {
                        row = candidate;
                        return true;
                    }
                return false;
            },
            10000));
        const QImage shown = sidebar->grab().toImage();
        const QPoint behindText = row->mapTo(sidebar, QPoint(6, row->height() / 2));
        const QColor text = row->palette().color(QPalette::WindowText);
        const QColor plain = sidebar->palette().color(QPalette::Window);
        EXPECT_GE(contrast(text, shown.pixelColor(behindText)),
                  std::min(4.4, contrast(text, plain) - 0.1))
            << shown.pixelColor(behindText).name().toStdString();
    }
}

// On a dark toolbar the toolbar's own pictograms (the deck, Add to Deck, the pane layout, the
// chevrons of the button that shows the commands a narrow window leaves out) are drawn in its
// light text colour, as the words beside them are.
TEST_F(MainWindowThemesTest, TheToolbarsDrawnSymbolsFollowADarkPalette)
{
    UserDefaults defaults(dir->filePath("defaults.json"));
    QObject app; // as at start-up, the palette follows the settings before any window does
    AppearanceModeApplier::follow(defaults, &app);
    auto window = showWindow(defaults);
    const auto restore = qScopeGuard([] { AppearanceModeApplier::apply(AppearanceMode::system); });
    defaults.set("appearanceMode", "dark");
    QToolBar* bar = window->toolbar().toolBar();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bar->palette().color(QPalette::ButtonText).lightness() > 160; }, 10000))
        << bar->palette().color(QPalette::ButtonText).name().toStdString();
    QTest::qWait(0);
    // The lightness of a picture's opaque pixels, on average.
    const auto inkLightness = [](const QIcon& icon) {
        const QImage image = icon.pixmap(QSize(20, 20)).toImage();
        long sum = 0;
        long count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() > 200) {
                    sum += pixel.lightness();
                    ++count;
                }
        return count ? int(sum / count) : -1;
    };
    for (const char* name : {"toolbar.toggle_tessaplume", "toolbar.add_to_tessaplume"}) {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        EXPECT_GT(inkLightness(action->icon()), 160) << name;
    }
    EXPECT_GT(inkLightness(window->toolbar().paneButton()->icon()), 160);
    window->resize(700, window->height());
    QToolButton* overflow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            return overflow && overflow->isVisible();
        },
        10000));
    EXPECT_GT(inkLightness(overflow->icon()), 160);
}

} // namespace
