/*
 * Tests the settings window and its tabs, mostly through a UserDefaults kept in a scratch file.
 * Rows are looked up by the key of the setting they edit; a test uses the control and reads the
 * key, or writes the key and reads the control, since both directions must agree. Further tests
 * record and reset shortcuts with their conflict checks, follow the window from opening to
 * closing, and link the tray switch to the autostart entry. The rest cover the appearance mode,
 * the start folder picker and the background pictures.
 */
#include "Common/UI/AppearanceModeApplier.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/SettingsTabState.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Features/Application/AppLifecycle.h"
#include "Features/Settings/Views/AppearanceSettingsView.h"
#include "Features/Settings/Views/ColorSwatchButton.h"
#include "Features/Settings/Views/DeckSettingsView.h"
#include "Features/Settings/Views/GeneralSettingsView.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Features/Settings/Views/ShortcutRecorderField.h"
#include "Features/Settings/Views/ShortcutsSettingsView.h"
#include "Features/Settings/Views/SidebarSettingsView.h"
#include "Features/Settings/Views/TraySettingsView.h"
#include "Features/Tray/Views/TrayController.h"
#include "Infrastructure/FileSystem/XdgFolders.h"
#include "Infrastructure/Persistence/BackgroundImageStore.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/LoginItemService.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Support/FileChooserDriver.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class SettingsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        // A new file for each test, so every test starts from the defaults and the user's own
        // settings stay untouched.
        defaults = std::make_unique<UserDefaults>(scratch->filePath("defaults.json"));
    }
    void TearDown() override
    {
        // The open window is found through a static accessor, so one left behind by a failed test
        // would be picked up by the next.
        if (SettingsView* open = SettingsView::current())
            open->close();
        // A conflict alert can outlast the test that raised it and would then sit in front of the
        // next one.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(window))
                window->close();
        }
        QCoreApplication::processEvents();
    }

    // Controls carry their setting's key as object name. A missing one is reported with that key
    // and returned as null, because ASSERT cannot be used in a function that returns a value.
    template <typename T> static T* row(QWidget& view, const SettingDescriptor& setting)
    {
        T* found = view.findChild<T*>(setting.key);
        EXPECT_TRUE(found) << setting.key.toStdString();
        return found;
    }

    static double opacity(QWidget* widget)
    {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        // A widget without an opacity effect is drawn fully opaque.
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
    // Compares the raw value behind the entry, not its text, which depends on the language.
    EXPECT_EQ(row<QComboBox>(general, Setting::startupPaneMode)->currentData(), "single");
    EXPECT_EQ(row<QComboBox>(general, Setting::pathBarPosition)->currentData(), "top");
    EXPECT_EQ(row<QComboBox>(general, Setting::terminalApp)->currentData(), "terminal");
    EXPECT_TRUE(row<QCheckBox>(general, Setting::listNameColumnAutoWidth)->isChecked());
    QCheckBox* sizes = row<QCheckBox>(general, Setting::showFolderSizesInList);
    EXPECT_FALSE(sizes->isChecked());
    EXPECT_FALSE(row<QCheckBox>(general, Setting::menuBarVisibility)->isChecked());
    // A number row is a widget holding its parts, so its text field has to be looked up inside it.
    EXPECT_EQ(row<QWidget>(general, Setting::filePanelFontSize)->findChild<QLineEdit*>()->text(),
              "13");

    sizes->click();
    EXPECT_EQ(defaults->object(Setting::showFolderSizesInList.key), QVariant(true));
    // Written from outside the view, which must follow without being rebuilt.
    defaults->set(Setting::showFolderSizesInList.key, false);
    EXPECT_FALSE(sizes->isChecked());

    QComboBox* layout = row<QComboBox>(general, Setting::startupPaneMode);
    layout->setCurrentIndex(layout->findData("dualVertical"));
    // setCurrentIndex() does not emit activated(), so the user's choice is completed by hand.
    emit layout->activated(layout->currentIndex());
    EXPECT_EQ(defaults->object(Setting::startupPaneMode.key), QVariant("dualVertical"));
    // An unknown value is shown as the default but stays in the store as it was: displaying a
    // setting must not rewrite it.
    defaults->set(Setting::startupPaneMode.key, "noSuchLayout");
    EXPECT_EQ(layout->currentData(), "single");
    EXPECT_EQ(defaults->object(Setting::startupPaneMode.key), QVariant("noSuchLayout"));

    // Font sizes are one key on two tabs.
    DeckSettingsView deck(*defaults);
    AppearanceSettingsView appearance(*defaults);
    // A single write has to reach both tabs, each of which built its own row for the key.
    defaults->set(Setting::tessaplumeFontSize.key, 17.0);
    EXPECT_EQ(row<QWidget>(deck, Setting::tessaplumeFontSize)->findChild<QLineEdit*>()->text(),
              "17");
    EXPECT_EQ(
        row<QWidget>(appearance, Setting::tessaplumeFontSize)->findChild<QLineEdit*>()->text(),
        "17");
}

TEST_F(SettingsViewTest, NumberRowsStepAndStoreWithinTheReadersRange)
{
    // The sidebar and General tabs allow what the readers do: 9 to 24 points.
    SidebarSettingsView sidebar(*defaults);
    GeneralSettingsView general(*defaults);
    // Pairs each setting with the tab that holds its row, so one loop can check all three.
    const struct {
        QWidget* view;
        const SettingDescriptor& setting;
    } rows[] = {{&sidebar, Setting::sidebarFontSize},
                {&sidebar, Setting::sidebarTreeFontSize},
                {&general, Setting::filePanelFontSize}};
    for (const auto& r : rows) {
        const std::string key = r.setting.key.toStdString();
        QWidget* size = row<QWidget>(*r.view, r.setting);
        auto* up = size->findChild<QToolButton*>("up");
        // Starts one step below the end: the first click gives 24, the second has nowhere to go.
        defaults->set(r.setting.key, 23.0);
        up->click();
        EXPECT_EQ(defaults->object(r.setting.key), QVariant(24.0)) << key;
        up->click(); // 24 is the stepper's end
        EXPECT_EQ(defaults->object(r.setting.key), QVariant(24.0)) << key;

        // A typed size is stored as the field then shows it, inside the range.
        auto* field = size->findChild<QLineEdit*>();
        const struct {
            const char* typed;
            double stored;
        } typings[] = {{"30", 24.0}, {"5", 9.0}, {"14", 14.0}};
        for (const auto& t : typings) {
            field->setText(t.typed);
            emit field->editingFinished();
            EXPECT_EQ(defaults->object(r.setting.key), QVariant(t.stored)) << key << t.typed;
            // The field is read back in the user's locale, so a different number format does not
            // fail the test.
            EXPECT_EQ(QLocale().toDouble(field->text()), t.stored) << key << t.typed;
        }
    }
}

// Controls that do not apply are disabled (dimmed in Appearance) and keep their value.
TEST_F(SettingsViewTest, DependentControlsAreDisabledNotReset)
{
    SidebarSettingsView sidebar(*defaults);
    QCheckBox* trash = row<QCheckBox>(sidebar, Setting::showLocationTrash);
    // Turning the whole section off must only lock its rows, not uncheck them.
    defaults->set(Setting::showLocationsSection.key, false);
    EXPECT_FALSE(trash->isEnabled());
    EXPECT_TRUE(trash->isChecked());
    // The key is still absent, so the checked box shows the default and disabling wrote nothing.
    EXPECT_FALSE(defaults->contains(Setting::showLocationTrash.key));
    defaults->set(Setting::showLocationsSection.key, true);
    EXPECT_TRUE(trash->isEnabled());

    TraySettingsView menuBar(*defaults);
    defaults->set(Setting::menuBarWorkspacesAlwaysExpanded.key, true);
    // This click turns the workspaces off, which leaves the option below without effect but still
    // checked.
    row<QCheckBox>(menuBar, Setting::menuBarShowWorkspaces)->click();
    QCheckBox* expanded = row<QCheckBox>(menuBar, Setting::menuBarWorkspacesAlwaysExpanded);
    EXPECT_FALSE(expanded->isEnabled());
    EXPECT_TRUE(expanded->isChecked());

    AppearanceSettingsView appearance(*defaults);
    QWidget* rightBackground = row<QWidget>(appearance, Setting::rightSidebarBackgroundColor);
    EXPECT_FALSE(rightBackground->isEnabled()); // follows the file panel by default
    EXPECT_DOUBLE_EQ(opacity(rightBackground), 0.45);
    // The switch is on by default, so one click releases the right sidebar's own colour and lifts
    // the dimming.
    row<QCheckBox>(appearance, Setting::rightSidebarMatchesFilePanel)->click();
    EXPECT_TRUE(rightBackground->isEnabled());
    EXPECT_DOUBLE_EQ(opacity(rightBackground), 1.0);

    QWidget* imageOpacity = row<QWidget>(appearance, Setting::toolbarBackgroundImageOpacity);
    EXPECT_FALSE(imageOpacity->isEnabled());
    // The row still shows its value while disabled.
    EXPECT_EQ(imageOpacity->findChild<QLabel*>("value")->text(), "100%");
    QWidget* sidebarOpacity = row<QWidget>(appearance, Setting::sidebarBackgroundOpacity);
    EXPECT_FALSE(sidebarOpacity->isEnabled());
    // Choosing a colour is what gives the sidebar's opacity something to act on.
    defaults->set(Setting::sidebarBackgroundColor.key, "#34C759");
    EXPECT_TRUE(sidebarOpacity->isEnabled());
    defaults->set(Setting::sidebarBackgroundOpacity.key, 0.456);
    // The percentage is cut off, not rounded: 0.456 shows as 45%, where rounding would give 46%.
    EXPECT_EQ(sidebarOpacity->findChild<QLabel*>("value")->text(), "45%");
}

TEST_F(SettingsViewTest, ColourRowsStorePresetsAndCustomColours)
{
    AppearanceSettingsView appearance(*defaults);
    QWidget* zebra = row<QWidget>(appearance, Setting::filePanelZebraColor);
    // Each swatch is named after the raw value it stores, so a test can pick it by that value.
    auto swatch = [zebra](const char* raw) { return zebra->findChild<ColorSwatchButton*>(raw); };
    EXPECT_TRUE(swatch("system")->isSelected());

    swatch("#FF3B30")->click();
    EXPECT_EQ(defaults->object(Setting::filePanelZebraColor.key), QVariant("#FF3B30"));
    // Storing one colour must leave the other colour rows' keys alone.
    EXPECT_FALSE(defaults->contains(Setting::filePanelBackgroundColor.key));
    EXPECT_TRUE(swatch("#FF3B30")->isSelected());
    EXPECT_FALSE(swatch("system")->isSelected());

    // Selection compares the stored text exactly, so a lower-case value matches no preset and
    // every swatch stays unselected.
    defaults->set(Setting::filePanelZebraColor.key, "#0a84ff"); // right colour, wrong case
    for (ColorSwatchButton* each : zebra->findChildren<ColorSwatchButton*>())
        EXPECT_FALSE(each->isSelected()) << each->objectName().toStdString();

    zebra->findChild<QPushButton*>("custom")->click();
    auto* dialog = zebra->findChild<QColorDialog*>("colourDialog");
    ASSERT_TRUE(dialog);
    // Colours are stored as six hex digits, which leave no place for transparency.
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    // Emitted directly, as if the user had confirmed the dialog. 10, 132 and 255 become "#0A84FF"
    // in capitals, so the matching preset is selected.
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
    // Stored before the switches are used, so the end of the test can show that locking the row
    // kept it.
    defaults->set(Setting::pathBarFillColor.key, "#FF9500");
    toolbar->click();
    EXPECT_FALSE(fill->isEnabled());
    // Turning this one on must turn the other off in the store and in its checkbox.
    panel->click();
    EXPECT_EQ(defaults->object(Setting::pathBarMatchesToolbar.key), QVariant(false));
    EXPECT_EQ(defaults->object(Setting::pathBarMatchesFilePanel.key), QVariant(true));
    EXPECT_FALSE(toolbar->isChecked());
    // Both switches are off again, so the fill is free and still has the colour from before.
    panel->click();
    EXPECT_TRUE(fill->isEnabled());
    EXPECT_EQ(defaults->object(Setting::pathBarFillColor.key), QVariant("#FF9500"));
}

TEST_F(SettingsViewTest, ShownAppearanceTabLetsTheOwnSidebarPictureWin)
{
    // Both are stored before the tab exists, a state in which two sources claim the sidebar's
    // background.
    defaults->set(Setting::sidebarBackgroundImageFilename.key, "sidebar-bg-X.png");
    defaults->set(Setting::sidebarUseToolbarImage.key, true);
    AppearanceSettingsView appearance(*defaults);
    // Showing the tab settles it: the switch to the toolbar's picture goes off and the sidebar's
    // own file name stays.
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
    // A separate window that receives the keys, which proves that the recorder catches them
    // outside its own tab.
    QWidget elsewhere;
    elsewhere.show();
    ShortcutRecorderField* home = tab.field(A::goHome);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->displayedText(), "Ctrl+Shift+H");
    EXPECT_EQ(tab.field(A::fileRename)->displayedText(), "F2");

    // One key press and its outcome: the binding to expect, if any, and whether a conflict is
    // reported.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<KeyShortcut> stored; // nothing: refused or not a binding
        bool conflict;
    };
    const quint64 command = KeyShortcut::command;
    // Control is stored as the command modifier, so Ctrl+Shift+K becomes "k" with shift and
    // command. Escape by itself is a binding like any other and does not cancel the recording.
    const Case cases[] = {
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier,
         KeyShortcut{"k", KeyShortcut::shift | command}, false},
        {Qt::Key_Escape, Qt::NoModifier, KeyShortcut{"escape", 0}, false},
        {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt, true}, // goDesktop's
        {Qt::Key_Z, Qt::ControlModifier, std::nullopt, true},                     // Undo
        {Qt::Key_F13, Qt::NoModifier, std::nullopt, false},                       // no binding form
    };
    for (const Case& c : cases) {
        // Removes what the previous case stored, so an absent key afterwards means that this press
        // was not accepted.
        defaults->remove(ShortcutStore::storageKey(A::goHome));
        // Made anew for each case, so its count covers one key press.
        QSignalSpy conflicts(home, &ShortcutRecorderField::conflictShown);
        home->findChild<QPushButton*>("field")->click();
        ASSERT_TRUE(home->isRecording());
        EXPECT_EQ(home->displayedText(), L10n::text("shortcuts.recording"));
        QTest::keyClick(&elsewhere, Qt::Key_Shift, Qt::ShiftModifier); // modifiers alone wait
        EXPECT_TRUE(home->isRecording());
        QTest::keyClick(&elsewhere, c.key, c.modifiers);
        // Any press other than a bare modifier ends the recording, whether it is stored, refused
        // or cannot be a binding.
        EXPECT_FALSE(home->isRecording());
        EXPECT_EQ(conflicts.count(), c.conflict ? 1 : 0) << c.key;
        const std::optional<QVariant> stored =
            defaults->object(ShortcutStore::storageKey(A::goHome));
        if (c.stored) {
            ASSERT_TRUE(stored);
            // The stored text is parsed before comparing, so its exact JSON layout does not
            // matter.
            EXPECT_EQ(KeyShortcut::fromJsonText(stored->toString()), c.stored);
            EXPECT_EQ(home->displayedText(), KeyShortcutKeys::displayString(*c.stored));
        } else {
            EXPECT_FALSE(stored) << c.key;
        }
        if (c.conflict) {
            auto* alert = home->findChild<QMessageBox*>("shortcutConflictAlert");
            ASSERT_TRUE(alert);
            // The alert names the command that already holds the key, the same name that the
            // signal carries.
            EXPECT_EQ(alert->text(), L10n::format(QStringLiteral("shortcuts.conflict.message"),
                                                  {conflicts.at(0).at(0).toString()}));
            alert->accept();
            // Lets the alert finish and be deleted, so the next conflict finds its own alert and
            // the remembered name is empty again.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(home->conflictName().isEmpty());
        }
    }

    // A second click cancels and keeps the binding.
    home->findChild<QPushButton*>("field")->click();
    home->findChild<QPushButton*>("field")->click();
    EXPECT_FALSE(home->isRecording());
    // Sent after the recording was cancelled, so it must pass without being stored.
    QTest::keyClick(&elsewhere, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ShortcutStore::current(A::goHome, *defaults),
              ShortcutStore::defaultShortcut(A::goHome));
}

// Reset checks conflicts like recording: it never puts two commands on one key.
TEST_F(SettingsViewTest, ResetWritesTheDefaultUnlessAnotherCommandNowHoldsIt)
{
    using A = ShortcutAction;
    ShortcutsSettingsView tab(*defaults);
    // Puts goHome on a key other than its default, so that the reset has something to change.
    defaults->set(ShortcutStore::storageKey(A::goHome),
                  KeyShortcut{"k", KeyShortcut::command}.toJsonText());
    tab.field(A::goHome)->findChild<QToolButton*>("reset")->click();
    EXPECT_EQ(ShortcutStore::current(A::goHome, *defaults),
              ShortcutStore::defaultShortcut(A::goHome));
    // Reset writes the default as a stored value; it does not remove the key.
    EXPECT_TRUE(defaults->contains(ShortcutStore::storageKey(A::goHome)));

    // goDesktop now sits on goHome's default: resetting goHome is refused.
    defaults->set(ShortcutStore::storageKey(A::goHome),
                  KeyShortcut{"k", KeyShortcut::command}.toJsonText());
    // goHome has moved away, which lets its default belong to another command.
    defaults->set(ShortcutStore::storageKey(A::goDesktop),
                  ShortcutStore::defaultShortcut(A::goHome).toJsonText());
    QSignalSpy conflicts(tab.field(A::goHome), &ShortcutRecorderField::conflictShown);
    tab.field(A::goHome)->findChild<QToolButton*>("reset")->click();
    // The refusal is shown once, and goHome keeps the binding it had before the reset.
    EXPECT_EQ(conflicts.count(), 1);
    EXPECT_EQ(ShortcutStore::current(A::goHome, *defaults),
              (KeyShortcut{"k", KeyShortcut::command}));
}

TEST_F(SettingsViewTest, OpenersPickTheTabAndAnOpenWindowFollowsRequests)
{
    SettingsView* window = SettingsView::open(*defaults);
    EXPECT_EQ(window->selectedTab(), SettingsTab::general);
    // Moves off the tab that the request below asks for, so a change can be seen.
    window->setSelectedTab(SettingsTab::appearance);

    // The wanted tab is stored first because the notification is posted without it; the window
    // reads the pending tab and clears it.
    SettingsTabState::setPendingTab(QStringLiteral("menuBar"));
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeOpenSettingsTab);
    EXPECT_EQ(window->selectedTab(), SettingsTab::menuBar);
    EXPECT_FALSE(SettingsTabState::pendingTab());

    // With nothing pending the window stays on its present tab.
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeOpenSettingsTab);
    EXPECT_EQ(window->selectedTab(), SettingsTab::menuBar);

    // A second open() returns the window already on screen and moves it to the requested tab.
    EXPECT_EQ(SettingsView::open(*defaults, SettingsTab::shortcuts), window);
    EXPECT_EQ(window->selectedTab(), SettingsTab::shortcuts);

    int closed = 0;
    SettingsView::addCloseAction([&closed] { ++closed; });
    window->hide();
    EXPECT_EQ(closed, 0); // hiding is not closing
    window->close();
    EXPECT_EQ(closed, 1);
    // The closed window is deleted later, so both kinds of waiting events must run before
    // current() can be empty.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(SettingsView::current());
}

// The tray switch only writes the key; the delegate follows it with the tray icon and the
// autostart entry, at once and at the next start.
TEST_F(SettingsViewTest, TraySwitchDrivesTheAutostartEntry)
{
    // The autostart folder lies in the scratch directory, so the user's real login entries are not
    // changed.
    LoginItemService loginItem(scratch->filePath("config/autostart"), "/usr/bin/tessaplume");
    NotificationCenter center;
    // The tray factory returns null, so the test runs without a tray icon, and the delegate gets a
    // notification center of its own.
    AppLifecycle delegate(
        {*defaults, center, loginItem, [] { return std::unique_ptr<TrayController>(); }, {}, {}});
    // The delegate has to be started before the first click, or nothing would be following the
    // key.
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

    // An outside write must update the checkbox as well as the delegate.
    defaults->set(Setting::menuBarVisibility.key, "shown");
    EXPECT_TRUE(tray->isChecked());
    delegate.applicationWillTerminate();
    // This flag belongs to the whole application, so it is set back to Qt's default for the tests
    // that follow.
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

TEST_F(SettingsViewTest, AppearanceModeGoesToEveryWindow)
{
    QObject owner;
    AppearanceModeApplier::follow(*defaults, &owner);
    // Taken before a mode is stored, to compare with at the end when an unknown mode falls back to
    // the system's look.
    const QColor system = QApplication::palette().color(QPalette::Window);
    defaults->set(Setting::appearanceMode.key, "dark");
    // Lightness runs from 0 to 255; wide limits leave the exact theme colours free to change.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    // Created after the switch, so windows opened later must take the mode too.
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
    // The order matters as well as the number, since the checks below pick places by index.
    ASSERT_EQ(locations.size(), 7);
    EXPECT_EQ(locations.at(0).path, "/");
    EXPECT_EQ(locations.at(5).path, XdgFolders::userFolder(XdgFolders::UserFolder::videos));

    GeneralSettingsView general(*defaults);
    // A folder chosen by hand is stored as a path together with a bookmark, and the picker shows
    // it.
    general.chooseStartFolder(scratch->path());
    EXPECT_EQ(defaults->object(Setting::newTabStartPath.key), QVariant(scratch->path()));
    EXPECT_TRUE(defaults->contains(Setting::newTabStartBookmark.key));
    auto* picker = row<QComboBox>(general, Setting::newTabStartPath);
    EXPECT_EQ(picker->currentData(), scratch->path());
    // A built-in place needs no bookmark, so choosing one must remove the bookmark of the earlier
    // folder.
    picker->setCurrentIndex(picker->findData(locations.at(1).path));
    emit picker->activated(picker->currentIndex());
    EXPECT_EQ(defaults->object(Setting::newTabStartPath.key), QVariant(locations.at(1).path));
    EXPECT_FALSE(defaults->contains(Setting::newTabStartBookmark.key));
    general.clearStartFolder();
    EXPECT_EQ(defaults->object(Setting::newTabStartPath.key), QVariant(QString()));
    EXPECT_EQ(picker->currentData(), QString());
}

} // namespace

TEST_F(SettingsViewTest, TheStartPickerListsTheCustomSidebarFavourites)
{
    const std::unique_ptr<ObjectStore> store = ObjectStore::open(scratch->filePath("store.sqlite"));
    ModelContext& context = store->mainContext();
    const auto add = [&](const QString& path, SidebarFavoriteKind kind, std::optional<QString> name,
                         qint64 order) {
        // The context takes ownership of the new favourite; saving straight away puts each one in
        // the store before the next is added.
        context.insert(std::make_unique<SidebarFavorite>(QUrl::fromLocalFile(path), kind, name,
                                                         std::nullopt, order));
        context.save();
    };
    add(scratch->filePath("Projects"), SidebarFavoriteKind::custom, "My Projects", 0);
    // Without a name the entry takes the last part of its path, here "Unnamed".
    add(scratch->filePath("Unnamed"), SidebarFavoriteKind::custom, QString(), 1);
    // Not of the custom kind, so it must not appear among the picker's favourites.
    add(scratch->filePath("Documents"), SidebarFavoriteKind::documents, std::nullopt, 2);
    // Set before the view is built, since the picker gets the favourites through this
    // application-wide pointer.
    AppRuntime::setModelContext(&context);

    GeneralSettingsView general(*defaults);
    auto* picker = row<QComboBox>(general, Setting::newTabStartPath);
    const auto entries = [picker] {
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->itemText(i);
        return texts;
    };
    // Follow, a separator, seven built-in places, a separator, the two custom favourites.
    const int first = 10;
    ASSERT_EQ(picker->count(), first + 2) << entries().join(u'|').toStdString();
    EXPECT_EQ(picker->itemText(first), "My Projects");
    EXPECT_EQ(picker->itemText(first + 1), "Unnamed");

    // A favourite's entry stores its path, drops a bookmark and needs no entry of its own.
    defaults->set(Setting::newTabStartBookmark.key, QByteArray("bookmark"));
    picker->setCurrentIndex(first);
    emit picker->activated(first);
    EXPECT_EQ(defaults->object(Setting::newTabStartPath.key),
              QVariant(scratch->filePath("Projects")));
    EXPECT_FALSE(defaults->contains(Setting::newTabStartBookmark.key));
    // A chosen favourite is recognised by its path, so no extra entry for a custom folder is
    // added.
    EXPECT_EQ(picker->count(), first + 2);
    EXPECT_EQ(picker->currentIndex(), first);

    // A favourite added while the window is open appears.
    add(scratch->filePath("Later"), SidebarFavoriteKind::custom, std::nullopt, 3);
    EXPECT_EQ(picker->count(), first + 3);
    // The context goes with the store at the end of this test, so the global pointer must not
    // outlive it.
    AppRuntime::setModelContext(nullptr);
}

TEST_F(SettingsViewTest, FontFamilyResetAndBackgroundPictures)
{
    AppearanceSettingsView appearance(*defaults);

    // The family picker stores the empty text for the system font and a family by its name.
    auto* family = row<QComboBox>(appearance, Setting::appFontFamily);
    ASSERT_GE(family->count(), 2);
    // Families start at index 2, so this part runs only where the machine offers at least one.
    if (family->count() > 2) {
        const QString name = family->itemText(2);
        family->setCurrentIndex(2);
        emit family->activated(2);
        EXPECT_EQ(defaults->object(Setting::appFontFamily.key), QVariant(name));
    }
    family->setCurrentIndex(0);
    emit family->activated(0);
    EXPECT_EQ(defaults->object(Setting::appFontFamily.key), QVariant(QString()));

    // Reset puts the six sizes back and keeps the family.
    const SettingDescriptor* sizes[] = {
        &Setting::sidebarFontSize, &Setting::tessaplumeFontSize, &Setting::tabBarFontSize,
        &Setting::pathBarFontSize, &Setting::filePanelFontSize,  &Setting::rightSidebarFontSize};
    // Inside the allowed range and unlike each of the defaults, so a size that was not reset
    // stands out.
    for (const SettingDescriptor* size : sizes)
        defaults->set(size->key, 20.0);
    defaults->set(Setting::appFontFamily.key, QStringLiteral("Serif"));
    appearance.findChild<QPushButton*>("resetFontSizes")->click();
    const double expected[] = {13, 13, 12, 12, 13, 13};
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_EQ(defaults->object(sizes[i]->key), QVariant(expected[i])) << i;
    EXPECT_EQ(defaults->object(Setting::appFontFamily.key), QVariant("Serif"));

    // Pick copies a picture into the toolbar's store and names it; Remove empties both.
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = scratch->filePath("band.png");
    ASSERT_TRUE(picture.save(file));
    // This widget is named after the key with "Row" added, unlike the rows found by the key alone.
    QWidget* pictureRow = appearance.findChild<QWidget*>(Setting::toolbarBackgroundImageFilename.key
                                                         + QStringLiteral("Row"));
    ASSERT_TRUE(pictureRow);
    auto* pick = pictureRow->findChild<QPushButton*>("pick");
    auto* remove = pictureRow->findChild<QPushButton*>("remove");
    EXPECT_FALSE(remove->isEnabled());
    // Set up before the click, because the chooser opens and finishes within it: ran() is checked
    // straight afterwards.
    FileChooserDriver chooser([&](FileChooserDialog& dialog) {
        EXPECT_TRUE(FileChooserDriver::walkTo(dialog, scratch->path()));
        EXPECT_TRUE(FileChooserDriver::click(dialog, QStringLiteral("band.png")));
        FileChooserDriver::choose(dialog);
    });
    pick->click();
    ASSERT_TRUE(chooser.ran());
    const QString stored = UserSetting::text(Setting::toolbarBackgroundImageFilename, *defaults);
    // The store picks the file's name, so the test asks only that there is one and that it loads.
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(BackgroundImageStore::toolbar().loadImage(stored));
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(pick->text(), L10n::text("settings.toolbar_bg_image.change"));

    // A copy that fails leaves the key as it was.
    appearance.installToolbarImage(scratch->filePath("missing.png"));
    EXPECT_EQ(UserSetting::text(Setting::toolbarBackgroundImageFilename, *defaults), stored);

    remove->click();
    EXPECT_EQ(defaults->object(Setting::toolbarBackgroundImageFilename.key), QVariant(QString()));
    // Hidden entries are included, so a leftover of any kind in the store's folder would fail the
    // check.
    EXPECT_TRUE(QDir(BackgroundImageStore::toolbar().directoryPath())
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(pick->text(), L10n::text("settings.toolbar_bg_image.choose"));
}
