#include "Common/UI/AppearanceModeApplier.h"
#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/SettingsTabState.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Features/Application/AppDelegate.h"
#include "Features/MenuBarExtra/Views/MenuBarController.h"
#include "Features/Settings/Views/AppearanceSettingsView.h"
#include "Features/Settings/Views/ColorSwatchButton.h"
#include "Features/Settings/Views/GeneralSettingsView.h"
#include "Features/Settings/Views/MenuBarSettingsView.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Features/Settings/Views/ShortcutRecorderField.h"
#include "Features/Settings/Views/ShortcutsSettingsView.h"
#include "Features/Settings/Views/SidebarSettingsView.h"
#include "Features/Settings/Views/TessaplumeSettingsView.h"
#include "Infrastructure/FileSystem/XdgFolders.h"
#include "Infrastructure/Platform/LoginItemService.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class SettingsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        defaults = std::make_unique<UserDefaults>(scratch->filePath("defaults.json"));
    }
    void TearDown() override
    {
        if (SettingsView* open = SettingsView::current())
            open->close();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(window))
                window->close();
        }
        QCoreApplication::processEvents();
    }

    template <typename T> static T* row(QWidget& view, const SettingDescriptor& setting)
    {
        T* found = view.findChild<T*>(setting.key);
        EXPECT_TRUE(found) << setting.key.toStdString();
        return found;
    }

    static double opacity(QWidget* widget)
    {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    }

    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<UserDefaults> defaults;
};

// Each control shows its key's default, writes the key when used, and follows the key when
// something else writes it.
TEST_F(SettingsViewTest, ControlsShowDefaultsWriteAndFollowTheirKeys)
{
    GeneralSettingsView general(*defaults);
    EXPECT_EQ(row<QComboBox>(general, Setting::startupPaneMode)->currentData(), "single");
    EXPECT_EQ(row<QComboBox>(general, Setting::pathBarPosition)->currentData(), "top");
    EXPECT_EQ(row<QComboBox>(general, Setting::terminalApp)->currentData(), "terminal");
    EXPECT_TRUE(row<QCheckBox>(general, Setting::listNameColumnAutoWidth)->isChecked());
    QCheckBox* sizes = row<QCheckBox>(general, Setting::showFolderSizesInList);
    EXPECT_FALSE(sizes->isChecked());
    EXPECT_FALSE(row<QCheckBox>(general, Setting::menuBarVisibility)->isChecked());
    EXPECT_EQ(row<QWidget>(general, Setting::filePanelFontSize)->findChild<QLineEdit*>()->text(),
              "13");

    sizes->click();
    EXPECT_EQ(defaults->object(Setting::showFolderSizesInList.key), QVariant(true));
    defaults->set(Setting::showFolderSizesInList.key, false);
    EXPECT_FALSE(sizes->isChecked());

    QComboBox* layout = row<QComboBox>(general, Setting::startupPaneMode);
    layout->setCurrentIndex(layout->findData("dualVertical"));
    emit layout->activated(layout->currentIndex());
    EXPECT_EQ(defaults->object(Setting::startupPaneMode.key), QVariant("dualVertical"));
    defaults->set(Setting::startupPaneMode.key, "noSuchLayout");
    EXPECT_EQ(layout->currentData(), "single");
    EXPECT_EQ(defaults->object(Setting::startupPaneMode.key), QVariant("noSuchLayout"));

    // Font sizes are one key on two tabs.
    TessaplumeSettingsView deck(*defaults);
    AppearanceSettingsView appearance(*defaults);
    defaults->set(Setting::tessaplumeFontSize.key, 17.0);
    EXPECT_EQ(row<QWidget>(deck, Setting::tessaplumeFontSize)->findChild<QLineEdit*>()->text(),
              "17");
    EXPECT_EQ(
        row<QWidget>(appearance, Setting::tessaplumeFontSize)->findChild<QLineEdit*>()->text(),
        "17");
}

TEST_F(SettingsViewTest, NumberRowsStepInsideTheirRangeAndStoreWhatIsTyped)
{
    SidebarSettingsView sidebar(*defaults);
    QWidget* size = row<QWidget>(sidebar, Setting::sidebarFontSize);
    auto* up = size->findChild<QToolButton*>("up");
    defaults->set(Setting::sidebarFontSize.key, 19.0);
    up->click();
    EXPECT_EQ(defaults->object(Setting::sidebarFontSize.key), QVariant(20.0));
    up->click(); // 20 is the stepper's end
    EXPECT_EQ(defaults->object(Setting::sidebarFontSize.key), QVariant(20.0));

    auto* field = size->findChild<QLineEdit*>();
    field->setText("24");
    emit field->editingFinished();
    EXPECT_EQ(defaults->object(Setting::sidebarFontSize.key), QVariant(24.0));
}

// Controls that do not apply are disabled (dimmed in Appearance) and keep their value.
TEST_F(SettingsViewTest, DependentControlsAreDisabledNotReset)
{
    SidebarSettingsView sidebar(*defaults);
    QCheckBox* trash = row<QCheckBox>(sidebar, Setting::showLocationTrash);
    defaults->set(Setting::showLocationsSection.key, false);
    EXPECT_FALSE(trash->isEnabled());
    EXPECT_TRUE(trash->isChecked());
    EXPECT_FALSE(defaults->contains(Setting::showLocationTrash.key));
    defaults->set(Setting::showLocationsSection.key, true);
    EXPECT_TRUE(trash->isEnabled());

    MenuBarSettingsView menuBar(*defaults);
    defaults->set(Setting::menuBarWorkspacesAlwaysExpanded.key, true);
    row<QCheckBox>(menuBar, Setting::menuBarShowWorkspaces)->click();
    QCheckBox* expanded = row<QCheckBox>(menuBar, Setting::menuBarWorkspacesAlwaysExpanded);
    EXPECT_FALSE(expanded->isEnabled());
    EXPECT_TRUE(expanded->isChecked());

    AppearanceSettingsView appearance(*defaults);
    QWidget* rightBackground = row<QWidget>(appearance, Setting::rightSidebarBackgroundColor);
    EXPECT_FALSE(rightBackground->isEnabled()); // follows the file panel by default
    EXPECT_DOUBLE_EQ(opacity(rightBackground), 0.45);
    row<QCheckBox>(appearance, Setting::rightSidebarMatchesFilePanel)->click();
    EXPECT_TRUE(rightBackground->isEnabled());
    EXPECT_DOUBLE_EQ(opacity(rightBackground), 1.0);

    QWidget* imageOpacity = row<QWidget>(appearance, Setting::toolbarBackgroundImageOpacity);
    EXPECT_FALSE(imageOpacity->isEnabled());
    EXPECT_EQ(imageOpacity->findChild<QLabel*>("value")->text(), "100%");
    QWidget* sidebarOpacity = row<QWidget>(appearance, Setting::sidebarBackgroundOpacity);
    EXPECT_FALSE(sidebarOpacity->isEnabled());
    defaults->set(Setting::sidebarBackgroundColor.key, "#34C759");
    EXPECT_TRUE(sidebarOpacity->isEnabled());
    defaults->set(Setting::sidebarBackgroundOpacity.key, 0.456);
    EXPECT_EQ(sidebarOpacity->findChild<QLabel*>("value")->text(), "45%");
}

TEST_F(SettingsViewTest, ColourRowsStorePresetsAndCustomColours)
{
    AppearanceSettingsView appearance(*defaults);
    QWidget* zebra = row<QWidget>(appearance, Setting::filePanelZebraColor);
    auto swatch = [zebra](const char* raw) { return zebra->findChild<ColorSwatchButton*>(raw); };
    EXPECT_TRUE(swatch("system")->isSelected());

    swatch("#FF3B30")->click();
    EXPECT_EQ(defaults->object(Setting::filePanelZebraColor.key), QVariant("#FF3B30"));
    EXPECT_FALSE(defaults->contains(Setting::filePanelBackgroundColor.key));
    EXPECT_TRUE(swatch("#FF3B30")->isSelected());
    EXPECT_FALSE(swatch("system")->isSelected());

    defaults->set(Setting::filePanelZebraColor.key, "#0a84ff"); // right colour, wrong case
    for (ColorSwatchButton* each : zebra->findChildren<ColorSwatchButton*>())
        EXPECT_FALSE(each->isSelected()) << each->objectName().toStdString();

    zebra->findChild<QPushButton*>("custom")->click();
    auto* dialog = zebra->findChild<QColorDialog*>("colourDialog");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    emit dialog->colorSelected(QColor(10, 132, 255));
    EXPECT_EQ(defaults->object(Setting::filePanelZebraColor.key), QVariant("#0A84FF"));
    EXPECT_TRUE(swatch("#0A84FF")->isSelected());
    dialog->close();

    swatch("system")->click();
    EXPECT_EQ(defaults->object(Setting::filePanelZebraColor.key), QVariant("system"));
}

TEST_F(SettingsViewTest, PathBarMatchSwitchesExcludeEachOtherAndLockTheFill)
{
    AppearanceSettingsView appearance(*defaults);
    QCheckBox* toolbar = row<QCheckBox>(appearance, Setting::pathBarMatchesToolbar);
    QCheckBox* panel = row<QCheckBox>(appearance, Setting::pathBarMatchesFilePanel);
    QWidget* fill = row<QWidget>(appearance, Setting::pathBarFillColor);
    defaults->set(Setting::pathBarFillColor.key, "#FF9500");
    toolbar->click();
    EXPECT_FALSE(fill->isEnabled());
    panel->click();
    EXPECT_EQ(defaults->object(Setting::pathBarMatchesToolbar.key), QVariant(false));
    EXPECT_EQ(defaults->object(Setting::pathBarMatchesFilePanel.key), QVariant(true));
    EXPECT_FALSE(toolbar->isChecked());
    panel->click();
    EXPECT_TRUE(fill->isEnabled());
    EXPECT_EQ(defaults->object(Setting::pathBarFillColor.key), QVariant("#FF9500"));
}

TEST_F(SettingsViewTest, ShownAppearanceTabLetsTheOwnSidebarPictureWin)
{
    defaults->set(Setting::sidebarBackgroundImageFilename.key, "sidebar-bg-X.png");
    defaults->set(Setting::sidebarUseToolbarImage.key, true);
    AppearanceSettingsView appearance(*defaults);
    appearance.show();
    EXPECT_EQ(defaults->object(Setting::sidebarUseToolbarImage.key), QVariant(false));
    EXPECT_EQ(defaults->object(Setting::sidebarBackgroundImageFilename.key),
              QVariant("sidebar-bg-X.png"));
}

// The recorder: idle → recording (one key press anywhere, swallowed) → idle.
TEST_F(SettingsViewTest, RecorderRecordsRefusesConflictsAndCancels)
{
    using A = ShortcutAction;
    ShortcutsSettingsView tab(*defaults);
    tab.show();
    QWidget elsewhere;
    elsewhere.show();
    ShortcutRecorderField* home = tab.field(A::goHome);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->displayedText(), "Ctrl+Shift+H");
    EXPECT_EQ(tab.field(A::fileRename)->displayedText(), "F2");

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<KeyShortcut> stored; // nothing: refused or not a binding
        bool conflict;
    };
    const quint64 command = KeyShortcut::command;
    const Case cases[] = {
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier,
         KeyShortcut{"k", KeyShortcut::shift | command}, false},
        {Qt::Key_Escape, Qt::NoModifier, KeyShortcut{"escape", 0}, false},
        {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt, true}, // goDesktop's
        {Qt::Key_Z, Qt::ControlModifier, std::nullopt, true},                     // Undo
        {Qt::Key_F13, Qt::NoModifier, std::nullopt, false},                       // no binding form
    };
    for (const Case& c : cases) {
        defaults->remove(ShortcutStore::storageKey(A::goHome));
        QSignalSpy conflicts(home, &ShortcutRecorderField::conflictShown);
        home->findChild<QPushButton*>("field")->click();
        ASSERT_TRUE(home->isRecording());
        EXPECT_EQ(home->displayedText(), L10n::text("shortcuts.recording"));
        QTest::keyClick(&elsewhere, Qt::Key_Shift, Qt::ShiftModifier); // modifiers alone wait
        EXPECT_TRUE(home->isRecording());
        QTest::keyClick(&elsewhere, c.key, c.modifiers);
        EXPECT_FALSE(home->isRecording());
        EXPECT_EQ(conflicts.count(), c.conflict ? 1 : 0) << c.key;
        const std::optional<QVariant> stored =
            defaults->object(ShortcutStore::storageKey(A::goHome));
        if (c.stored) {
            ASSERT_TRUE(stored);
            EXPECT_EQ(KeyShortcut::fromJsonText(stored->toString()), c.stored);
            EXPECT_EQ(home->displayedText(), KeyShortcutKeys::displayString(*c.stored));
        } else {
            EXPECT_FALSE(stored) << c.key;
        }
        if (c.conflict) {
            auto* alert = home->findChild<QMessageBox*>("shortcutConflictAlert");
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->text(), L10n::format(QStringLiteral("shortcuts.conflict.message"),
                                                  {conflicts.at(0).at(0).toString()}));
            alert->accept();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(home->conflictName().isEmpty());
        }
    }

    // A second click cancels and keeps the binding.
    home->findChild<QPushButton*>("field")->click();
    home->findChild<QPushButton*>("field")->click();
    EXPECT_FALSE(home->isRecording());
    QTest::keyClick(&elsewhere, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ShortcutStore::current(A::goHome, *defaults),
              ShortcutStore::defaultShortcut(A::goHome));
}

// Reset checks conflicts like recording: it never puts two commands on one key.
TEST_F(SettingsViewTest, ResetWritesTheDefaultUnlessAnotherCommandNowHoldsIt)
{
    using A = ShortcutAction;
    ShortcutsSettingsView tab(*defaults);
    defaults->set(ShortcutStore::storageKey(A::goHome),
                  KeyShortcut{"k", KeyShortcut::command}.toJsonText());
    tab.field(A::goHome)->findChild<QToolButton*>("reset")->click();
    EXPECT_EQ(ShortcutStore::current(A::goHome, *defaults),
              ShortcutStore::defaultShortcut(A::goHome));
    EXPECT_TRUE(defaults->contains(ShortcutStore::storageKey(A::goHome)));

    // goDesktop now sits on goHome's default: resetting goHome is refused.
    defaults->set(ShortcutStore::storageKey(A::goHome),
                  KeyShortcut{"k", KeyShortcut::command}.toJsonText());
    defaults->set(ShortcutStore::storageKey(A::goDesktop),
                  ShortcutStore::defaultShortcut(A::goHome).toJsonText());
    QSignalSpy conflicts(tab.field(A::goHome), &ShortcutRecorderField::conflictShown);
    tab.field(A::goHome)->findChild<QToolButton*>("reset")->click();
    EXPECT_EQ(conflicts.count(), 1);
    EXPECT_EQ(ShortcutStore::current(A::goHome, *defaults),
              (KeyShortcut{"k", KeyShortcut::command}));
}

TEST_F(SettingsViewTest, OpenersPickTheTabAndAnOpenWindowFollowsRequests)
{
    SettingsView* window = SettingsView::open(*defaults);
    EXPECT_EQ(window->selectedTab(), SettingsTab::general);
    window->setSelectedTab(SettingsTab::appearance);

    SettingsTabState::setPendingTab(QStringLiteral("menuBar"));
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeOpenSettingsTab);
    EXPECT_EQ(window->selectedTab(), SettingsTab::menuBar);
    EXPECT_FALSE(SettingsTabState::pendingTab());

    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeOpenSettingsTab);
    EXPECT_EQ(window->selectedTab(), SettingsTab::menuBar);

    EXPECT_EQ(SettingsView::open(*defaults, SettingsTab::shortcuts), window);
    EXPECT_EQ(window->selectedTab(), SettingsTab::shortcuts);

    int closed = 0;
    SettingsView::addCloseAction([&closed] { ++closed; });
    window->hide();
    EXPECT_EQ(closed, 0); // hiding is not closing
    window->close();
    EXPECT_EQ(closed, 1);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(SettingsView::current());
}

// The tray switch only writes the key; the delegate follows it with the tray icon and the
// autostart entry, at once and at the next start.
TEST_F(SettingsViewTest, TraySwitchDrivesTheAutostartEntry)
{
    LoginItemService loginItem(scratch->filePath("config/autostart"), "/usr/bin/tessaplume");
    NotificationCenter center;
    AppDelegate delegate({*defaults,
                          center,
                          loginItem,
                          [] { return std::unique_ptr<MenuBarController>(); },
                          {},
                          {}});
    delegate.applicationDidFinishLaunching();
    QCoreApplication::processEvents();
    GeneralSettingsView general(*defaults);
    QCheckBox* tray = row<QCheckBox>(general, Setting::menuBarVisibility);

    tray->click();
    EXPECT_EQ(defaults->object(Setting::menuBarVisibility.key), QVariant("shown"));
    EXPECT_TRUE(QFile::exists(loginItem.entryPath()));
    tray->click();
    EXPECT_EQ(defaults->object(Setting::menuBarVisibility.key), QVariant("hidden"));
    EXPECT_FALSE(QFile::exists(loginItem.entryPath()));

    defaults->set(Setting::menuBarVisibility.key, "shown");
    EXPECT_TRUE(tray->isChecked());
    delegate.applicationWillTerminate();
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

TEST_F(SettingsViewTest, AppearanceModeGoesToEveryWindow)
{
    QObject owner;
    AppearanceModeApplier::follow(*defaults, &owner);
    const QColor system = QApplication::palette().color(QPalette::Window);
    defaults->set(Setting::appearanceMode.key, "dark");
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    QWidget window;
    EXPECT_LT(window.palette().color(QPalette::Window).lightness(), 80);
    defaults->set(Setting::appearanceMode.key, "light");
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 200);
    defaults->set(Setting::appearanceMode.key, "Dark"); // no such mode: system
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), system);
}

TEST_F(SettingsViewTest, BuiltInStartFoldersAreTheXdgFolders)
{
    const QList<GeneralSettingsView::BuiltInLocation> locations =
        GeneralSettingsView::builtInStartLocations();
    ASSERT_EQ(locations.size(), 7);
    EXPECT_EQ(locations.at(0).path, "/");
    EXPECT_EQ(locations.at(5).path, XdgFolders::userFolder(XdgFolders::UserFolder::videos));

    GeneralSettingsView general(*defaults);
    general.chooseStartFolder(scratch->path());
    EXPECT_EQ(defaults->object(Setting::newTabStartPath.key), QVariant(scratch->path()));
    EXPECT_TRUE(defaults->contains(Setting::newTabStartBookmark.key));
    auto* picker = row<QComboBox>(general, Setting::newTabStartPath);
    EXPECT_EQ(picker->currentData(), scratch->path());
    picker->setCurrentIndex(picker->findData(locations.at(1).path));
    emit picker->activated(picker->currentIndex());
    EXPECT_EQ(defaults->object(Setting::newTabStartPath.key), QVariant(locations.at(1).path));
    EXPECT_FALSE(defaults->contains(Setting::newTabStartBookmark.key));
    general.clearStartFolder();
    EXPECT_EQ(defaults->object(Setting::newTabStartPath.key), QVariant(QString()));
    EXPECT_EQ(picker->currentData(), QString());
}

} // namespace
