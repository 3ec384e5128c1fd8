/*
 * Checks the tray panel from start to stop, and the app lifecycle that creates its controller, on
 * a platform without a tray. The first fixture builds controllers on a test world; the second
 * derives from it and gives an AppLifecycle callbacks that record their calls in a list, so tests
 * can see what ran and in which order. The visibility setting starts or stops the controller and
 * moves the login item along, and together with the presence of a tray it decides whether closing
 * the last window quits. Some effects pass through the event loop, which the tests run before they
 * check them.
 */
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Features/Application/AppLifecycle.h"
#include "Features/Tray/Views/TrayClickableRow.h"
#include "Features/Tray/Views/TrayController.h"
#include "Features/Tray/Views/TrayPopupView.h"
#include "Features/Tray/Views/TraySection.h"
#include "Features/Tray/Views/WorkspacesMenuGroup.h"
#include "Infrastructure/Platform/LoginItemService.h"
#include "TrayTestWorld.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Status = LoginItemService::Status;

class TrayControllerTest : public ::testing::Test {
protected:
    // The caller owns the controller, which works on parts of the world and has to go before it.
    // Locals of a test do, and so does a member of a derived fixture.
    std::unique_ptr<TrayController> makeController()
    {
        return std::make_unique<TrayController>(TrayController::Services{
            world.context(), world.workspaces.get(), world.defaults, {}});
    }

    // Declared before the login item, whose initializer reads the world's path.
    TrayTestWorld world;
    // Uses a folder inside the test world instead of the user's own autostart folder. The program
    // path is absolute; a relative one makes registering fail, as a later test shows.
    LoginItemService loginItem{world.dir->path() + "/autostart", "/opt/tp/tessaplume"};
};

} // namespace

// The offscreen platform has no tray: no icon and no failure, and the panel still works.
TEST_F(TrayControllerTest, ToggleOpensAndClosesThePanelWithoutATray)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    auto controller = makeController();
    controller->toggle(); // not started: nothing
    EXPECT_FALSE(controller->panel());

    controller->start();
    // Repeated on purpose: a second start must do no harm.
    controller->start();
    EXPECT_TRUE(controller->isStarted());
    EXPECT_FALSE(controller->statusItem());
    // The shade is worked out even though there is no icon to apply it to.
    EXPECT_TRUE(controller->lastAppliedIsDark().has_value());

    controller->toggle();
    ASSERT_TRUE(controller->panel());
    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_EQ(controller->popover()->width(), TrayPopupView::fixedWidth);

    // Each open builds a new popover, so the groups start closed again.
    QTest::mouseClick(controller->popover()->workspacesGroup()->section()->header(),
                      Qt::LeftButton);
    controller->toggle();
    EXPECT_FALSE(controller->panel());
    controller->toggle();
    EXPECT_FALSE(controller->popover()->workspacesGroup()->section()->isExpanded());

    // Called with the panel open, so stopping has to close it as well as forget the shade.
    controller->stop();
    EXPECT_FALSE(controller->panel());
    EXPECT_FALSE(controller->isStarted());
    EXPECT_FALSE(controller->lastAppliedIsDark().has_value());
    QCoreApplication::processEvents(); // the closed panels are deleted later
}

TEST_F(TrayControllerTest, AChoiceInThePopoverClosesThePanel)
{
    // The group starts open, so its rows can be clicked without a click on the header first.
    world.defaults.set("menuBarWorkspacesAlwaysExpanded", true);
    auto controller = makeController();
    controller->start();
    controller->toggle();
    // Turns null when the widget is destroyed, which tells a deleted panel from one the controller
    // merely let go of.
    QPointer<QWidget> panel = controller->panel();
    QTest::mouseClick(controller->popover()->workspacesGroup()->section()->rows().first(),
                      Qt::LeftButton);
    EXPECT_FALSE(controller->panel());
    QCoreApplication::processEvents();
    // processEvents() does not carry out deferred deletes when no event loop is running, so they
    // are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(panel);
}

TEST_F(TrayControllerTest, PanelHiddenByItsOwnOutsideClickIsDropped)
{
    auto controller = makeController();
    controller->start();
    controller->toggle();
    controller->panel()->hide(); // what the popup does on a click outside it
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->panel());
    // Had the controller kept the hidden panel, this press would close it instead of opening a new
    // one.
    controller->toggle();
    EXPECT_TRUE(controller->panel());
}

TEST_F(TrayControllerTest, IconShadeFollowsTheDesktopPaletteOncePerChange)
{
    // The palette belongs to the whole application, so it is kept here and put back before the
    // test ends.
    const QPalette original = QApplication::palette();
    // Dark means a window colour with a lightness under 128: black has 0 and white 255. Flipping
    // from whatever the desktop starts with lets the test run under either.
    const bool startedDark = original.color(QPalette::Window).lightness() < 128;
    auto controller = makeController();
    controller->start();
    EXPECT_EQ(controller->lastAppliedIsDark(), startedDark);

    QPalette flipped = original;
    flipped.setColor(QPalette::Window, startedDark ? Qt::white : Qt::black);
    QApplication::setPalette(flipped);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->lastAppliedIsDark(), !startedDark);

    controller->stop(); // forgets the shade; a new start applies it again
    QApplication::setPalette(original);
    QCoreApplication::processEvents();
    // The palette changed again while stopped, and no shade was applied for it.
    EXPECT_FALSE(controller->lastAppliedIsDark().has_value());
    controller->start();
    EXPECT_EQ(controller->lastAppliedIsDark(), startedDark);
}

TEST_F(TrayControllerTest, LoginItemFollowsTheVisibility)
{
    struct Case {
        Status before;
        TrayVisibility visibility;
        Status after;
    };
    // In the second and fourth cases the item already matches the visibility and must stay as it
    // is.
    const Case cases[] = {
        {Status::notRegistered, TrayVisibility::shown, Status::enabled},
        {Status::enabled, TrayVisibility::shown, Status::enabled},
        {Status::enabled, TrayVisibility::hidden, Status::notRegistered},
        {Status::notRegistered, TrayVisibility::hidden, Status::notRegistered},
    };
    for (const Case& c : cases) {
        // The cases share one login item, so each sets its own starting state rather than
        // inheriting the result of the one before.
        if (c.before == Status::enabled)
            loginItem.registerApp();
        else
            loginItem.unregisterApp();
        TrayController::syncLoginItem(c.visibility, loginItem);
        EXPECT_EQ(loginItem.status(), c.after);
    }

    // A failure is logged and swallowed.
    LoginItemService broken(world.dir->path() + "/autostart", "relative/tp");
    // Shares its folder with the login item above. Clearing it first makes sure that the status
    // below can only come from the failed attempt.
    broken.unregisterApp();
    EXPECT_NO_THROW(TrayController::syncLoginItem(TrayVisibility::shown, broken));
    EXPECT_EQ(broken.status(), Status::notRegistered);
}

namespace {

class AppLifecycleTest : public TrayControllerTest {
protected:
    void SetUp() override
    {
        // The callbacks stand for the outside work and log their names. Making the controller is
        // logged even when it returns null.
        delegate = std::make_unique<AppLifecycle>(AppLifecycle::Services{
            world.defaults, center, loginItem,
            [this]() -> std::unique_ptr<TrayController> {
                events.append("make controller");
                return storeAvailable ? makeController() : nullptr;
            },
            [this] { events.append("manual check"); }, [this] { events.append("launch check"); },
            [this] { return trayAvailable; }});
        // Puts the announcement into the same list as the callbacks, which makes their order
        // visible.
        center.addObserver(NotificationName::tessaplumeWillTerminate, &observer,
                           [this](const Notification&) { events.append("will terminate"); });
    }
    // The lifecycle changes this flag, which belongs to the application and outlives the fixture.
    // True is Qt's default.
    void TearDown() override { QGuiApplication::setQuitOnLastWindowClosed(true); }

    void launch()
    {
        delegate->applicationDidFinishLaunching();
        // Lets work that was queued during launch finish before a test looks at the result.
        QCoreApplication::processEvents();
    }

    NotificationCenter center;
    QObject observer;
    // The callbacks read both flags when they are called, so a test may still change them after
    // SetUp and before launch().
    bool storeAvailable = true;
    bool trayAvailable = true;
    QStringList events;
    // Declared last and so destroyed first, before the notification centre, login item and world
    // it was given.
    std::unique_ptr<AppLifecycle> delegate;
};

} // namespace

TEST_F(AppLifecycleTest, FirstLaunchWithoutTheSettingKeepsTheExtraHidden)
{
    // Starts from the opposite of the expected value; with Qt's default of true the last check
    // would prove nothing.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    launch();
    EXPECT_EQ(events, QStringList({"launch check"}));
    EXPECT_FALSE(delegate->trayController());
    EXPECT_EQ(loginItem.status(), Status::notRegistered);
    EXPECT_TRUE(delegate->applicationShouldTerminateAfterLastWindowClosed());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(AppLifecycleTest, SettingChangesShowAndHideTheExtraAndTheLoginItem)
{
    launch();
    // Takes effect within the call: the checks follow without running the event loop.
    world.defaults.set("menuBarVisibility", "shown");
    ASSERT_TRUE(delegate->trayController());
    EXPECT_TRUE(delegate->trayController()->isStarted());
    EXPECT_EQ(loginItem.status(), Status::enabled);
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    world.defaults.set("menuBarVisibility", "Shown"); // any other text: hidden
    // Stopped but not destroyed, so the controller can still be asked and is started again below.
    EXPECT_FALSE(delegate->trayController()->isStarted());
    EXPECT_EQ(loginItem.status(), Status::notRegistered);
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());

    world.defaults.set("menuBarVisibility", "shown");
    EXPECT_TRUE(delegate->trayController()->isStarted());
    EXPECT_EQ(events.count("make controller"), 1); // made once, then kept
}

TEST_F(AppLifecycleTest, WithoutATrayClosingTheLastWindowStillQuits)
{
    // Nothing would be left to bring the app back: no window, no icon.
    trayAvailable = false;
    // Set before the launch, so the launch itself has to read it and not wait for a change.
    world.defaults.set("menuBarVisibility", "shown");
    launch();
    EXPECT_TRUE(delegate->trayController()->isStarted());
    EXPECT_TRUE(delegate->applicationShouldTerminateAfterLastWindowClosed());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(AppLifecycleTest, WithoutAStoreNoControllerIsMadeButTheLoginItemFollows)
{
    storeAvailable = false;
    world.defaults.set("menuBarVisibility", "shown");
    launch();
    EXPECT_FALSE(delegate->trayController());
    // The login item depends on the setting alone and not on whether a controller could be made.
    EXPECT_EQ(loginItem.status(), Status::enabled);
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(AppLifecycleTest, UpdateChecksRunAndQuitDropsTheObserversBeforeAnnouncing)
{
    launch();
    center.post(NotificationName::tessaplumeCheckForUpdates);
    EXPECT_EQ(events, QStringList({"launch check", "manual check"}));

    delegate->applicationWillTerminate();
    EXPECT_EQ(events.last(), "will terminate");
    // Were the observers still in place, this post would add "manual check" and the setting below
    // "make controller". The last entry staying the same rules out both.
    center.post(NotificationName::tessaplumeCheckForUpdates);
    world.defaults.set("menuBarVisibility", "shown");
    EXPECT_EQ(events.last(), "will terminate");
    EXPECT_FALSE(delegate->trayController());
}
