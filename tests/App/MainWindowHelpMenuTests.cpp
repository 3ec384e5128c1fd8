/*
 * Drives the Help menu of a real main window while hooks take the place of the network and the web
 * browser. The transport hook fails the test on a request, and the opener hook records each
 * address and reports that nothing opened it. The tests trigger menu actions and read the alerts
 * that follow. Hooks and standard defaults belong to the process and not to the fixture, so the
 * set-up clears the settings concerned and the tear-down removes the hooks once the window and the
 * delegate are gone.
 */
#include "App/MainWindow.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/UpdateCheckCoordinator.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Features/Application/AppLifecycle.h"
#include "Features/Tray/Views/TrayController.h"
#include "Infrastructure/Platform/LoginItemService.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"
#include "Infrastructure/Update/FeedRequest.h"
#include "Infrastructure/Update/UpdateCheckError.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window and the application delegate wired as the app starts them, on the app's own
// (fresh) defaults, over a network layer that fails the test on any request.
class MainWindowHelpMenuTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        // The standard defaults outlive a single test, so values left by an earlier one are
        // removed. With the keys absent, reads fall back to the settings' own defaults.
        for (const SettingDescriptor* setting : {&Setting::updateFeedURL, &Setting::manualHost,
                                                 &Setting::checkForUpdatesAutomatically})
            UserDefaults::standard().remove(setting->key);
        UserDefaults::standard().remove(UpdateCheckCoordinator::lastCheckDateKey);
        // Installed before the window and the delegate are built, so a request made during their
        // construction is caught as well. The empty response lets the caller carry on after the
        // failure is recorded.
        FeedRequest::setTransport([](const QUrl& url, const FeedRequest::Options&) {
            ADD_FAILURE() << "a request was made to " << url.toString().toStdString();
            return FeedRequest::Response{};
        });
        // The handler captures the fixture, so it must be cleared before the fixture is destroyed;
        // TearDown does that.
        WorkspaceOpener::setHandler([this](const QUrl& url) {
            opened.append(url);
            return false; // no browser on this desktop
        });
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, UserDefaults::standard()});
        window->show();
        // The tray factory yields null, so there is no tray icon. The last two callbacks lead to
        // the shared update coordinator: one runs a check on request, the other runs it at launch
        // if one is due.
        delegate = std::make_unique<AppLifecycle>(
            AppLifecycle::Services{UserDefaults::standard(), NotificationCenter::defaultCenter(),
                                  loginItem, [] { return std::unique_ptr<TrayController>(); },
                                  [] { UpdateCheckCoordinator::shared().runCheck(true); },
                                  [] { UpdateCheckCoordinator::shared().checkOnLaunchIfDue(); }});
    }

    void TearDown() override
    {
        // The delegate and the window go while the hooks are still in place, so nothing they do on
        // the way out reaches the network or the desktop.
        delegate.reset();
        window.reset();
        FeedRequest::setTransport({});
        WorkspaceOpener::setHandler({});
    }

    // Searches the menu with the Help object name and returns null when the key is not in it.
    QAction* helpItem(const QString& key) const
    {
        for (QMenu* menu : window->menuBar()->findChildren<QMenu*>()) {
            if (menu->objectName() != QStringLiteral("menu.help_menu"))
                continue;
            for (QAction* action : menu->actions()) {
                if (action->objectName() == key)
                    return action;
            }
        }
        return nullptr;
    }

    // Chooses a Help item whose alert runs modally, and returns the alert's text once closed.
    QString textOfModalAlertAfter(QAction* item)
    {
        QString text;
        QTimer poll;
        // The trigger below blocks in the alert's own event loop, and the timer keeps firing
        // inside that loop. Every 20 ms it looks for a modal message box, keeps its text and
        // closes it, which lets the trigger return. With no alert at all, the result is an empty
        // string.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->done(0);
            }
        });
        poll.start(20);
        item->trigger();
        return text;
    }

    // Looked up anew on each call and null when there is no such box, so a result should not be
    // kept after the notice closes.
    QMessageBox* manualNotice() const
    {
        return window->findChild<QMessageBox*>(QStringLiteral("manualUnavailable"));
    }

    LoginItemService loginItem;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<AppLifecycle> delegate;
    QList<QUrl> opened;
};

} // namespace

// A fresh home knows no address: starting makes no request, Check for Updates says that no
// source is set, and the manual points to the installed files instead of a web page.
TEST_F(MainWindowHelpMenuTest, AFreshStartContactsNoHost)
{
    EXPECT_FALSE(UserSetting::flag(Setting::checkForUpdatesAutomatically));
    delegate->applicationDidFinishLaunching();
    // Runs what the launch has posted to the event queue, so that a check started from there would
    // be noticed by the next line.
    QCoreApplication::processEvents();
    EXPECT_FALSE(UpdateCheckCoordinator::shared().isChecking());

    QAction* check = helpItem(QStringLiteral("menu.check_for_updates"));
    ASSERT_TRUE(check);
    EXPECT_EQ(textOfModalAlertAfter(check), L10n::text("update.not_configured.message"));
    EXPECT_FALSE(UpdateCheckCoordinator::shared().isChecking());

    QAction* help = helpItem(QStringLiteral("menu.help"));
    ASSERT_TRUE(help);
    help->trigger();
    // Unlike the update alert, this notice does not block the trigger, so it is awaited and closed
    // by hand.
    ASSERT_TRUE(QTest::qWaitFor([this] { return manualNotice() != nullptr; }, 10000));
    EXPECT_TRUE(manualNotice()->text().startsWith(L10n::text("help.manual.not_configured")));
    EXPECT_TRUE(opened.isEmpty());
    manualNotice()->done(0);
}

// A manual host set, but nothing on the desktop opens web pages: F1 says so, with the address
// and the README installed with the app, which it offers to open instead.
TEST_F(MainWindowHelpMenuTest, HelpSaysWhenNoBrowserOpensTheManual)
{
    const QString data = dir->filePath("share");
    // The path under the data folder follows the installed layout, so the app finds the file
    // through XDG_DATA_DIRS once the variable points there.
    TestSupport::writeFile(data + "/doc/tessaplume/README.md", "# Tessaplume\n");
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", data.toUtf8());
    UserDefaults::standard().set(Setting::manualHost.key, "https://docs.example.org");
    QAction* help = helpItem(QStringLiteral("menu.help"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    help->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return manualNotice() != nullptr; }, 10000));
    // The address is offered to the opener once; its refusal is what brings up the notice.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl("https://docs.example.org/en/manual/manual.html"));
    EXPECT_TRUE(manualNotice()->text().contains(opened.first().toString()))
        << manualNotice()->text().toStdString();
    const QString readme = data + "/doc/tessaplume/README.md";
    EXPECT_TRUE(manualNotice()->text().contains(readme)) << manualNotice()->text().toStdString();
    QAbstractButton* openCopy = nullptr;
    // The button is recognised by its localized text, taken from the same key the app's texts use.
    for (QAbstractButton* button : manualNotice()->buttons())
        if (button->text() == L10n::text("help.manual.open_copy"))
            openCopy = button;
    ASSERT_TRUE(openCopy);
    openCopy->click();
    // The button goes through the same opener hook, so the README arrives as one more recorded
    // address, this time a file URL.
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(readme));
    qputenv("XDG_DATA_DIRS", dataDirs);
    // The click may already have closed the notice, so it is looked up again before being
    // dismissed.
    if (QMessageBox* notice = manualNotice())
        notice->done(0);
    UserDefaults::standard().remove(Setting::manualHost.key);
}
