#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/BookmarkRepositoryProtocol.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/Deck/Views/BookmarkChip.h"
#include "Features/Deck/Views/DeckView.h"
#include "Features/Deck/Views/FolderGroupPopover.h"
#include "Features/Deck/Views/FolderPopoverRow.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Support/AppStateTest.h"
#include "Support/DragSimulation.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20'000;

// The real window whose deck holds the group "Work" (the folders Alpha, Beta and Gamma and the
// nested group "Sub", in that order) and the group "Other" with one folder.
class MainWindowDeckPopoverTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        defaults->set(BookmarkChip::groupOpenModeKey, "click");
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        DeckViewModel& deck = window->deck();
        deck.addFolderGroup("Work", nullptr, std::nullopt);
        deck.addFolderGroup("Other", nullptr, std::nullopt);
        deck.setRenamingNodeID(std::nullopt);
        deck.addURLs({folder("Alpha"), folder("Beta"), folder("Gamma")}, &group("Work"));
        deck.addFolderGroup("Sub", &group("Work"), std::nullopt);
        deck.setRenamingNodeID(std::nullopt);
        deck.addURLs({folder("Elsewhere")}, &group("Other"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return chip("Work") && chip("Other"); }, kWait));
    }

    QUrl folder(const QString& name) const
    {
        QDir().mkpath(dir->filePath(name));
        return QUrl::fromLocalFile(dir->filePath(name));
    }

    BookmarkFolder& group(const QString& name) const
    {
        for (BookmarkFolder* found : store->mainContext().fetch<BookmarkFolder>()) {
            if (found->name() == name)
                return *found;
        }
        ADD_FAILURE() << "no group " << name.toStdString();
        std::abort();
    }

    BookmarkChip* chip(const QString& name) const
    {
        for (BookmarkChip* found : window->findChild<DeckView*>()->chips()) {
            if (found->node().name() == name && found->isVisible())
                return found;
        }
        return nullptr;
    }

    FolderGroupPopover* shownPopover() const
    {
        for (FolderGroupPopover* popover : window->findChildren<FolderGroupPopover*>()) {
            if (popover->isVisible())
                return popover;
        }
        return nullptr;
    }

    // The rows the popover shows, top to bottom, by name ("|" for a separator).
    static QStringList shownRows(const FolderGroupPopover& popover)
    {
        QList<FolderPopoverRow*> rows;
        for (FolderPopoverRow* row : popover.findChildren<FolderPopoverRow*>()) {
            if (row->isVisible())
                rows.append(row);
        }
        std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        QStringList names;
        for (const FolderPopoverRow* row : rows) {
            // A row the popover's frame cuts off is not shown.
            if (!popover.rect().contains(row->geometry()))
                return {QStringLiteral("cut off: ") + row->node().name()};
            names << (row->kind() == FolderPopoverRow::Kind::separator ? QStringLiteral("|")
                                                                       : row->node().name());
        }
        return names;
    }

    static FolderPopoverRow* row(const FolderGroupPopover& popover, const QString& name)
    {
        // Rows the popover let go of wait hidden for their deletion, their nodes maybe gone.
        for (FolderPopoverRow* found : popover.findChildren<FolderPopoverRow*>()) {
            if (!found->isVisible())
                continue;
            const QString shown = found->kind() == FolderPopoverRow::Kind::separator
                                      ? QStringLiteral("|")
                                      : found->node().name();
            if (shown == name)
                return found;
        }
        return nullptr;
    }

    // Right-clicks the row `rowName` of `popover` and, once its menu is up, clicks the entry
    // titled with `key`; false when there is no such row or entry.
    static bool chooseFromMenu(const FolderGroupPopover* popover, const char* rowName,
                               const char* key)
    {
        FolderPopoverRow* target = popover ? row(*popover, rowName) : nullptr;
        if (!target)
            return false;
        bool chosen = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || chosen)
                return;
            for (QAction* action : menu->actions()) {
                if (action->text() == L10n::text(key)) {
                    chosen = true;
                    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                                      menu->actionGeometry(action).center());
                    return;
                }
            }
        });
        timer.start();
        const QPoint at = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QCoreApplication::sendEvent(target, &event);
        return chosen;
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

// Every change made from the popover saves the store and rebuilds the deck bar; the popover stays
// open on its chip with every row shown, as does a save made elsewhere, and one click still
// closes it and one opens it.
TEST_F(MainWindowDeckPopoverTest, ThePopoverStaysOpenAndFilledAcrossSaves)
{
    QTest::mouseClick(chip("Work"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownPopover(); }, kWait));
    const QPointer<FolderGroupPopover> popover = shownPopover();
    const auto shows = [&](const QStringList& names) {
        return QTest::qWaitFor([&] { return popover && shownRows(*popover) == names; }, kWait);
    };
    ASSERT_TRUE(shows({"Alpha", "Beta", "Gamma", "Sub"}));

    ASSERT_TRUE(chooseFromMenu(popover, "Alpha", "tessaplume.menu.add_separator"));
    EXPECT_TRUE(shows({"Alpha", "|", "Beta", "Gamma", "Sub"}));
    ASSERT_TRUE(chooseFromMenu(popover, "Sub", "tessaplume.menu.move_up"));
    EXPECT_TRUE(shows({"Alpha", "|", "Beta", "Sub", "Gamma"}));
    ASSERT_TRUE(chooseFromMenu(popover, "|", "tessaplume.menu.remove_separator"));
    EXPECT_TRUE(shows({"Alpha", "Beta", "Sub", "Gamma"}));
    ASSERT_TRUE(chooseFromMenu(popover, "Beta", "tessaplume.menu.remove"));
    EXPECT_TRUE(shows({"Alpha", "Sub", "Gamma"}));

    // A file from another program dropped on a row becomes an entry at the row's place.
    auto* data = new QMimeData;
    data->setUrls({folder("Dropped")});
    FolderPopoverRow* gamma = popover ? row(*popover, "Gamma") : nullptr;
    ASSERT_TRUE(gamma);
    const DragSimulation::Outcome dropped = DragSimulation::fromOtherProgram(
        gamma, gamma->rect().center(), data, Qt::CopyAction | Qt::LinkAction);
    EXPECT_TRUE(dropped.dropped);
    EXPECT_TRUE(shows({"Alpha", "Sub", "Dropped", "Gamma"}));

    // A save that does not come from the popover.
    for (BookmarkItem* item : store->mainContext().fetch<BookmarkItem>()) {
        if (item->name() == "Alpha")
            item->setName("Alpha, renamed");
    }
    store->mainContext().save();
    EXPECT_TRUE(shows({"Alpha, renamed", "Sub", "Dropped", "Gamma"}));
    EXPECT_EQ(shownPopover(), popover.data());

    QTest::mouseClick(chip("Work"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownPopover(); }, kWait));
    QTest::mouseClick(chip("Work"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownPopover(); }, kWait));
}

// A group of 2,000 entries opens in a popover that fits the screen and scrolls to its last entry,
// which takes the row's menu and opens in the active panel as the first does.
TEST_F(MainWindowDeckPopoverTest, AGroupOfThousandsScrollsToItsLastEntryWhichOpensAndEdits)
{
    constexpr int kEntries = 2000;
    window->deck().addFolderGroup("Many", nullptr, std::nullopt);
    window->deck().setRenamingNodeID(std::nullopt);
    QList<QUrl> entries;
    for (int i = 0; i < kEntries; ++i)
        entries << folder(QStringLiteral("many/e%1").arg(i, 4, 10, QChar(u'0')));
    window->deck().addURLs(entries, &group("Many"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chip("Many"); }, kWait));
    QTest::mouseClick(chip("Many"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownPopover(); }, kWait));
    const QPointer<FolderGroupPopover> popover = shownPopover();
    ASSERT_EQ(popover->rowCount(), kEntries);
    const QRect screen = popover->screen()->availableGeometry();
    EXPECT_LE(popover->height(), screen.height());
    QWidget* sight = popover->scrollArea()->viewport();
    // A row in sight, whole, at its own height: the list is neither squashed nor an empty strip.
    const auto inSight = [&](const QString& name) -> FolderPopoverRow* {
        FolderPopoverRow* found = popover ? row(*popover, name) : nullptr;
        if (!found)
            return nullptr;
        const QRect shown(found->mapTo(sight, QPoint()), found->size());
        return sight->rect().contains(shown) && found->height() >= found->sizeHint().height()
                   ? found
                   : nullptr;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return inSight("e0000"); }, kWait));
    EXPECT_LT(popover->findChildren<FolderPopoverRow*>().size(), kEntries / 4)
        << "rows are made for what is in sight";

    popover->scrollArea()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inSight("e1999"); }, kWait));
    ASSERT_TRUE(chooseFromMenu(popover, "e1999", "tessaplume.menu.add_separator"));
    // The row's edit lists the group anew where it was: the new separator is in sight at its end.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return popover && popover->rowCount() == kEntries + 1 && inSight("|"); }, kWait));
    QTest::mouseClick(inSight("e1999"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->coordinator().activeURL() == entries.last() && !popover; }, kWait))
        << window->coordinator().activeURL().toString().toStdString();
}

// When the group of the open popover leaves the bar, its popover goes with it, and the next click
// on another group opens that group's popover.
TEST_F(MainWindowDeckPopoverTest, AGroupRemovedWhileItsPopoverIsOpenLeavesTheNextClickOpening)
{
    QTest::mouseClick(chip("Work"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownPopover(); }, kWait));
    window->deck().remove(BookmarkNode::folder(&group("Work")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chip("Work") && !shownPopover(); }, kWait));
    QTest::mouseClick(chip("Other"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shownPopover() && shownRows(*shownPopover()) == QStringList{"Elsewhere"}; },
        kWait));
}
