#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Models/TabState.h"
#include "Features/Deck/Views/DeckFixedChip.h"
#include "Features/Deck/Views/DeckPopupList.h"
#include "Features/Deck/Views/DeckView.h"
#include "Features/Deck/Views/InstantListMenu.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kWait = 20'000;

// The real window whose deck's favourites popover lists one favourite, "Work", a folder holding
// the folder "Notes" and a file.
class MainWindowDeckMenusTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        QDir().mkpath(dir->filePath("Work/Notes"));
        TestSupport::writeFile(dir->filePath("Work/readme.txt"));
        ModelContext& context = store->mainContext();
        favorite = context.insert(std::make_unique<SidebarFavorite>(
            QUrl::fromLocalFile(dir->filePath("Work")), SidebarFavoriteKind::custom,
            QString("Work"), std::nullopt, 100));
        context.save();
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        start = window->coordinator().activeTab()->history().current;
    }

    DeckFixedChip& favoritesChip() const
    {
        auto* chip = static_cast<DeckFixedChip*>(window->findChild<DeckView*>()->favoritesChip());
        EXPECT_TRUE(chip);
        return *chip;
    }

    // Opens the popover with a click on the star and returns the row of "Work".
    QWidget* openWorkRow()
    {
        QTest::mouseClick(&favoritesChip(), Qt::LeftButton);
        DeckPopupList* popup = favoritesChip().popup();
        if (!popup || !QTest::qWaitForWindowExposed(popup))
            return nullptr;
        return workRow();
    }

    // The row of "Work" the open popover shows in full, if any.
    QWidget* workRow() const
    {
        DeckPopupList* popup = favoritesChip().popup();
        for (QWidget* row : popup ? popup->findChildren<QWidget*>() : QList<QWidget*>()) {
            if (row->toolTip() == dir->filePath("Work") && row->isVisible()
                && popup->rect().contains(row->geometry()))
                return row;
        }
        return nullptr;
    }

    // Presses the right button on `row`, which opens its folder menu and returns once the menu
    // has closed. Meanwhile, from the menu's own loop, each step runs once its menu is up with its
    // listing, one after the other as each returns true. Returns whether every step ran.
    bool rightPress(QWidget& row, QList<std::function<bool(InstantListMenu&)>> steps)
    {
        QTimer timer;
        timer.setInterval(10);
        // The root menu, once up; a submenu opened by resting on a folder may be the active popup.
        QPointer<InstantListMenu> menu;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!menu)
                menu = qobject_cast<InstantListMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || steps.isEmpty() || !listed(*menu))
                return;
            if (steps.first()(*menu))
                steps.removeFirst();
        });
        timer.start();
        pressedAt = row.mapToGlobal(row.rect().center());
        QCursor::setPos(pressedAt);
        QWindow* window = row.window()->windowHandle();
        QTest::mousePress(window, Qt::RightButton, {}, row.window()->mapFromGlobal(pressedAt));
        const bool done = QTest::qWaitFor([&] { return steps.isEmpty(); }, kWait);
        timer.stop();
        return done;
    }

    static bool listed(const QMenu& menu)
    {
        const QList<QAction*> actions = menu.actions();
        return !actions.isEmpty() && std::none_of(actions.cbegin(), actions.cend(), [](auto* a) {
            return a->objectName() == QLatin1String("checking");
        });
    }

    static QPoint centreOf(const QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == title)
                return menu.actionGeometry(action).center();
        }
        ADD_FAILURE() << "no row " << title.toStdString();
        return {};
    }

    QUrl shown() const { return window->coordinator().activeTab()->history().current; }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(dir->filePath(relative)); }

    std::unique_ptr<MainWindow> window;
    SidebarFavorite* favorite = nullptr;
    QUrl start;
    QPoint pressedAt;
};

} // namespace

// Any save of the store refills the popover with new rows while a row's menu is open; a choice
// in that menu still opens what was chosen while its favourite is listed, and nothing once the
// favourite is gone. Either way the popover closes.
TEST_F(MainWindowDeckMenusTest, AChoiceInAMenuWhoseRowsWereRebuiltOpensItWhileItsFavouriteIsListed)
{
    struct Case {
        const char* change;
        bool removes;
        QUrl opens;
    };
    const Case cases[] = {
        {"renamed", false, url("Work/Notes")},
        {"removed", true, start},
    };
    for (const Case& test : cases) {
        window->coordinator().navigate(start);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == start; }, kWait));
        QWidget* row = openWorkRow();
        ASSERT_TRUE(row) << test.change;
        const bool ran = rightPress(*row, {
            [&](InstantListMenu&) {
                if (test.removes)
                    store->mainContext().remove(favorite);
                else
                    favorite->setDisplayName("Work, renamed");
                store->mainContext().save();
                return true;
            },
            [&](InstantListMenu& menu) {
                // The refilled popover shows its rows, not an empty strip.
                EXPECT_EQ(workRow() != nullptr, !test.removes) << test.change;
                QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, {}, centreOf(menu, "Notes"));
                return true;
            },
        });
        ASSERT_TRUE(ran) << test.change;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !favoritesChip().popup(); }, kWait))
            << test.change;
        // The choice is handed over before the popover closes.
        EXPECT_EQ(shown(), test.opens) << test.change;
    }
}

TEST_F(MainWindowDeckMenusTest, TheReleaseOfTheOpeningRightClickChoosesNothingADragOntoARowDoes)
{
    QWidget* row = openWorkRow();
    ASSERT_TRUE(row);
    // The menu opens with its first row, the folder "Notes", under the pointer; the hand that
    // lets go moves a pixel.
    bool stayedOpen = false;
    ASSERT_TRUE(rightPress(*row, {
        [&](InstantListMenu& menu) {
            QTest::mouseRelease(menu.windowHandle(), Qt::RightButton, {},
                                menu.mapFromGlobal(pressedAt + QPoint(1, 1)));
            return true;
        },
        [&](InstantListMenu& menu) {
            stayedOpen = menu.isVisible() && shown() == start;
            menu.close();
            return true;
        },
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shown(), start);
    ASSERT_TRUE(favoritesChip().popup());

    ASSERT_TRUE(rightPress(*row, {
        [&](InstantListMenu& menu) {
            QTest::mouseMove(menu.windowHandle(), centreOf(menu, "readme.txt"));
            QTest::mouseMove(menu.windowHandle(), centreOf(menu, "Notes"));
            QTest::mouseRelease(menu.windowHandle(), Qt::RightButton, {}, centreOf(menu, "Notes"));
            return true;
        },
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == url("Work/Notes"); }, kWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !favoritesChip().popup(); }, kWait));
}
