/*
 * Drives the Settings and Compare windows of a real MainWindow through their file choosers, in
 * folders whose names hold the lone byte E9, which is not valid UTF-8. The fixture builds that
 * tree with raw byte paths, and pickIn turns a folder and an entry into steps for an open chooser.
 * A test hands those steps to a FileChooserDriver first and only then clicks the button that opens
 * the chooser. It then checks the stored setting, the imported copy or the bytes on disk, so a
 * name damaged on the way shows up as a mismatch.
 */
#include "App/MainWindow.h"
#include "Common/Utilities/ThemeManager.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/Compare/Views/CompareView.h"
#include "Features/Compare/Views/CompareWindowController.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Features/Themes/Views/ThemeSectionView.h"
#include "Infrastructure/Persistence/BackgroundImageStore.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/FileChooserDriver.h"
#include "Support/ThemeBundleFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

namespace {

// The real window and its Settings window, and a scratch folder whose names are not UTF-8:
// "Bilder\xE9" holds two pictures and a theme bundle, "Ziel\xE9" is empty.
class SettingsWindowChoosersTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        // Themes and stored pictures from an earlier test are cleared first, so whatever a test
        // finds there came from its own import.
        QDir(ThemeManager::themesDir()).removeRecursively();
        BackgroundImageStore::toolbar().removeAll();
        BackgroundImageStore::sidebar().removeAll();
        // Kept as bytes because the names below are joined on as bytes. The raw file calls take
        // them unchanged, with no text encoding in between.
        root = ByteNames::bytes(dir->path());
        ASSERT_EQ(::mkdir((root + "/Bilder\xE9").constData(), 0755), 0);
        ASSERT_EQ(::mkdir((root + "/Ziel\xE9").constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(root + "/Bilder\xE9/bild\xE9.png",
                                        ThemeBundleFixture::png(Qt::magenta)));
        ASSERT_TRUE(ByteNames::writeRaw(root + "/Bilder\xE9/seite\xE9.png",
                                        ThemeBundleFixture::png(Qt::cyan)));
        // The bundle is zipped under a plain ASCII name, which a QString path can carry, and then
        // renamed with the raw call to the name holding the E9 byte.
        ThemeBundleFixture::writeZip(dir->filePath("plain.tptheme"),
                                     ThemeBundleFixture::goodBundle(QStringLiteral("Harbour")));
        ASSERT_EQ(::rename((root + "/plain.tptheme").constData(),
                           (root + "/Bilder\xE9/th\xE9me.tptheme").constData()),
                  0);
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 800);
        window->show();
    }

    void TearDown() override
    {
        // Both secondary windows close before the main window goes. Deletions queued with
        // deleteLater are then delivered by hand, since no event loop is running here to do it.
        if (SettingsView* settings = SettingsView::current())
            settings->close();
        if (CompareView* compare = CompareWindowController::shared().window())
            compare->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        for (const char* folder : {"/Bilder\xE9", "/Ziel\xE9"})
            ByteNames::removeTree(root + folder);
    }

    // Gives the QString form of a path below root whose relative part is raw bytes. Pass "" for
    // root itself.
    QString text(const QByteArray& relative) const { return ByteNames::text(root + relative); }

    // Matches object names, not visible titles, so the result does not depend on the language.
    // Returns null when no action has the name.
    QAction* menuItem(const char* name) const
    {
        for (QAction* action : window->menuBar()->findChildren<QAction*>())
            if (action->objectName() == QLatin1StringView(name))
                return action;
        return nullptr;
    }

    // File ▸ Settings…, on `tab`.
    QWidget* settingsTab(SettingsTab tab) const
    {
        // Checks with EXPECT because the ASSERT macros work only in functions returning void.
        // Callers therefore assert the returned page themselves.
        QAction* settings = menuItem("menu.settings");
        EXPECT_TRUE(settings);
        if (!settings)
            return nullptr;
        settings->trigger();
        SettingsView* view = SettingsView::current();
        EXPECT_TRUE(view);
        view->setSelectedTab(tab);
        return view->tabView(tab);
    }

    // Steps for the chooser: walk to `folder`, click `shown` (none: the folder itself) and
    // choose.
    std::function<void(FileChooserDialog&)> pickIn(QByteArray folder, QString shown = {})
    {
        // The folder and name are captured by value because the steps run later, once the chooser
        // is open, when the arguments of pickIn are gone.
        return [this, folder, shown](FileChooserDialog& chooser) {
            EXPECT_TRUE(FileChooserDriver::walkTo(chooser, text(folder)));
            if (!shown.isEmpty()) {
                EXPECT_TRUE(FileChooserDriver::click(chooser, shown));
            }
            FileChooserDriver::choose(chooser);
            // A chooser still open after the choice is rejected, so a step that failed ends in a
            // failed check and not in a dialog left waiting.
            if (chooser.isVisible())
                chooser.reject();
        };
    }

    QByteArray root;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(SettingsWindowChoosersTest, PicturesOfAnyNameBecomeTheToolbarAndSidebarBackgrounds)
{
    QWidget* appearance = settingsTab(SettingsTab::appearance);
    ASSERT_TRUE(appearance);
    struct Case {
        const SettingDescriptor& setting;
        BackgroundImageStore& store;
        // The name as the chooser lists it, with the byte written out: a backslash, then x, E and
        // 9. The folder given to pickIn holds the real byte instead.
        const char* file;
        QColor color;
    };
    const Case cases[] = {
        {Setting::toolbarBackgroundImageFilename, BackgroundImageStore::toolbar(),
         "bild\\xE9.png", Qt::magenta},
        {Setting::sidebarBackgroundImageFilename, BackgroundImageStore::sidebar(),
         "seite\\xE9.png", Qt::cyan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.key.toStdString());
        QWidget* row = appearance->findChild<QWidget*>(c.setting.key + QStringLiteral("Row"));
        ASSERT_TRUE(row);
        ASSERT_TRUE(row->isEnabled());
        auto* pick = row->findChild<QPushButton*>("pick");
        // The driver has to be in place before the click, because the next line already expects
        // the chooser to have run.
        FileChooserDriver chooser(pickIn("/Bilder\xE9", QString::fromLatin1(c.file)));
        pick->click();
        ASSERT_TRUE(chooser.ran());
        const QString stored = UserSetting::text(c.setting, *defaults);
        ASSERT_FALSE(stored.isEmpty());
        // The picture is read back through the store under the stored name, which proves that the
        // setting names something the store can load.
        const std::optional<QImage> copy = c.store.loadImage(stored);
        ASSERT_TRUE(copy);
        // Each picture has its own colour, magenta or cyan, so mixing up the toolbar and sidebar
        // stores would fail here.
        EXPECT_EQ(copy->pixelColor(0, 0), c.color);
        // The preview is sampled at its centre, away from any treatment of its edges.
        const QPixmap preview = row->findChild<QLabel*>("preview")->pixmap();
        ASSERT_FALSE(preview.isNull());
        EXPECT_EQ(preview.toImage().pixelColor(preview.width() / 2, preview.height() / 2), c.color);
        EXPECT_EQ(pick->text(), L10n::text(c.setting.key == Setting::toolbarBackgroundImageFilename.key
                                               ? "settings.toolbar_bg_image.change"
                                               : "settings.sidebar_color.bg_image.change"));
    }
}

TEST_F(SettingsWindowChoosersTest, ThemeBundlesOfAnyNameAreImportedAndExported)
{
    QWidget* appearance = settingsTab(SettingsTab::appearance);
    ASSERT_TRUE(appearance);
    auto* section = appearance->findChild<ThemeSectionView*>();
    ASSERT_TRUE(section);
    // One spy serves both actions. Its wait counts only signals sent after the call to wait, so
    // the test relies on import and export finishing after their click has returned.
    QSignalSpy finished(section, &ThemeSectionView::bundleActionFinished);
    // Rejects the message boxes below the Settings window and lets pending events run, so the next
    // action starts with none of them open.
    const auto dismiss = [&] {
        for (QMessageBox* box : SettingsView::current()->findChildren<QMessageBox*>())
            box->reject();
        QCoreApplication::processEvents();
    };

    {
        FileChooserDriver chooser(pickIn("/Bilder\xE9", QStringLiteral("th\\xE9me.tptheme")));
        section->findChild<QPushButton*>(QStringLiteral("settings.theme.import"))->click();
        ASSERT_TRUE(chooser.ran());
    }
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(section->themeActionInfo(),
              L10n::format(QStringLiteral("settings.theme.import.success %@"), {"Harbour"}));
    EXPECT_EQ(section->selectedTheme(), QStringLiteral("Harbour"));
    dismiss();

    // The save panel suggests the theme's name; it is written into a folder of any name.
    QString suggested;
    {
        // The suggested name is read before the steps walk anywhere, so it is the panel's own
        // proposal. Without a name field it stays empty and the later comparison fails.
        FileChooserDriver chooser([&](FileChooserDialog& dialog) {
            suggested = dialog.nameField() ? dialog.nameField()->text() : QString();
            pickIn("/Ziel\xE9")(dialog);
        });
        section->findChild<QPushButton*>(QStringLiteral("settings.theme.export"))->click();
        ASSERT_TRUE(chooser.ran());
    }
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(suggested, QStringLiteral("Harbour.tptheme"));
    EXPECT_EQ(section->themeActionInfo(), L10n::text("settings.theme.export.success"));
    EXPECT_TRUE(ByteNames::existsRaw(root + "/Ziel\xE9/Harbour.tptheme"));
    dismiss();
}

TEST_F(SettingsWindowChoosersTest, NewTabsAndCompareChooseFoldersOfAnyName)
{
    QWidget* general = settingsTab(SettingsTab::general);
    ASSERT_TRUE(general);
    {
        FileChooserDriver chooser(pickIn("/Ziel\xE9"));
        general->findChild<QPushButton*>(QStringLiteral("chooseStartFolder"))->click();
        ASSERT_TRUE(chooser.ran());
    }
    // The stored text is turned back into bytes and compared with the original path, which shows
    // that the E9 byte survives the round trip through the setting.
    EXPECT_EQ(ByteNames::bytes(UserSetting::text(Setting::newTabStartPath, *defaults)),
              root + "/Ziel\xE9");
    SettingsView::current()->close();

    QAction* compare = menuItem("menu.compare");
    ASSERT_TRUE(compare);
    compare->trigger();
    CompareView* view = CompareWindowController::shared().window();
    ASSERT_TRUE(view);
    // The two choose buttons are told apart only by their order among the children. The last one
    // is taken to set the second side, which the check on secondURL confirms.
    QList<QPushButton*> choose;
    for (QPushButton* button : view->findChildren<QPushButton*>())
        if (button->text() == L10n::text("compare.choose"))
            choose << button;
    ASSERT_EQ(choose.size(), 2);
    {
        // The empty folder means root itself, so here the odd name is clicked in the listing
        // instead of being walked into.
        FileChooserDriver chooser(pickIn("", QStringLiteral("Bilder\\xE9")));
        choose.last()->click();
        ASSERT_TRUE(chooser.ran());
    }
    ASSERT_TRUE(view->viewModel().secondURL());
    EXPECT_EQ(ByteNames::bytes(FileNameBytes::localPath(*view->viewModel().secondURL())),
              root + "/Bilder\xE9");
}
