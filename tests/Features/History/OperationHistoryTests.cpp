#include "Common/Utilities/FootprintsStore.h"
#include "Domain/Support/Localization.h"
#include "Features/History/ViewModels/OperationHistoryPage.h"
#include "Features/History/Views/OperationHistoryRow.h"
#include "Features/History/Views/RightSidebarHistoryView.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// Entries read best with only the fields a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 5000);
}

const QList<ReverseStep> someSteps{
    ReverseStep::trashCreated(QUrl::fromLocalFile(QStringLiteral("/nowhere/x")))};

QList<Footprint> entries(int count)
{
    QList<Footprint> list;
    for (int i = 0; i < count; ++i)
        list << Footprint{
            .id = QUuid::createUuid(), .title = QString::number(i), .steps = someSteps};
    return list;
}

} // namespace

TEST(OperationHistoryPage, PagesByHeightAndMorePresses)
{
    struct Case {
        double height;
        int rows;
    };
    for (const Case& c :
         {Case{200, 4}, Case{100, 1}, Case{10, 1}, Case{500, 10}, Case{62, 1}, Case{108, 2}})
        EXPECT_EQ(OperationHistoryPage::baseRowCount(c.height), c.rows) << c.height;

    const QList<Footprint> all = entries(25);
    const OperationHistoryPage first = OperationHistoryPage::make(all, std::nullopt, 500, 0);
    ASSERT_EQ(first.shown.size(), 10);
    EXPECT_EQ(first.shown.first().title, "24") << "newest first";
    EXPECT_EQ(first.shown.last().title, "15");
    EXPECT_TRUE(first.showsMore);
    const OperationHistoryPage more = OperationHistoryPage::make(all, std::nullopt, 500, 1);
    EXPECT_EQ(more.shown.size(), 25);
    EXPECT_FALSE(more.showsMore);
    // Exactly as many entries as rows: no more button.
    EXPECT_FALSE(OperationHistoryPage::make(entries(4), std::nullopt, 200, 0).showsMore);
}

TEST(OperationHistoryPage, MarksUndoneThenIrreversibleThenTheTopEntry)
{
    using Marker = OperationHistoryPage::Marker;
    Footprint entry{.id = QUuid::createUuid(), .steps = someSteps};
    EXPECT_EQ(OperationHistoryPage::marker(entry, entry.id), Marker::undoButton);
    EXPECT_EQ(OperationHistoryPage::marker(entry, QUuid::createUuid()), Marker::none);
    EXPECT_EQ(OperationHistoryPage::marker(entry, std::nullopt), Marker::none);
    Footprint irreversible = entry;
    irreversible.steps.clear();
    EXPECT_EQ(OperationHistoryPage::marker(irreversible, entry.id), Marker::irreversibleBadge);
    irreversible.undone = true;
    EXPECT_EQ(OperationHistoryPage::marker(irreversible, entry.id), Marker::undoneBadge);
}

TEST(OperationHistoryPage, ShowsTheTimeOfDayWithoutSeconds)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(9, 41, 27));
    EXPECT_EQ(OperationHistoryPage::timeOfDay(at, QLocale::c()), "09:41");
    EXPECT_EQ(OperationHistoryPage::timeOfDay(at, QLocale(QLocale::German, QLocale::Germany)),
              "09:41");
    const QString american =
        OperationHistoryPage::timeOfDay(at, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(american.startsWith("9:41")) << american.toStdString();
    EXPECT_FALSE(american.contains("27"));
}

TEST(RightSidebarHistoryView, ShowsTheEmptyStateUnderAnErrorBanner)
{
    FootprintsStore store;
    RightSidebarHistoryView view(&store);
    view.resize(260, 200);
    EXPECT_TRUE(view.isShowingEmptyState());
    EXPECT_EQ(view.errorBannerText(), "");
    store.setErrorMessage(QStringLiteral("Undo did not complete"));
    EXPECT_EQ(view.errorBannerText(), "Undo did not complete");
    EXPECT_TRUE(view.isShowingEmptyState());
    store.record(FootprintKind::createFolder, QStringLiteral("New Folder 'x'"), {});
    EXPECT_FALSE(view.isShowingEmptyState());
    ASSERT_EQ(view.rows().size(), 1);
    EXPECT_EQ(view.rows().first()->marker(), OperationHistoryPage::Marker::irreversibleBadge);
}

TEST(RightSidebarHistoryView, GrowsByPagesAndKeepsTheFirstPageWhenEntriesArrive)
{
    FootprintsStore store;
    for (int i = 0; i < 25; ++i)
        store.record(FootprintKind::copy, QString::number(i), someSteps);
    RightSidebarHistoryView view(&store);
    view.resize(260, 200);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.rows().size() == 4; }));
    view.resize(260, 500);
    ASSERT_TRUE(waitFor([&] { return view.rows().size() == 10; }));
    ASSERT_TRUE(view.moreButton());
    // Only the newest entry carries the undo button.
    EXPECT_EQ(view.rows().first()->marker(), OperationHistoryPage::Marker::undoButton);
    EXPECT_EQ(view.rows().at(1)->marker(), OperationHistoryPage::Marker::none);

    view.moreButton()->click();
    ASSERT_TRUE(waitFor([&] { return view.rows().size() == 25; }));
    EXPECT_FALSE(view.moreButton());
    EXPECT_EQ(view.extraPages(), 1);

    for (int i = 0; i < 30; ++i)
        store.record(FootprintKind::copy, QString::number(25 + i), someSteps);
    EXPECT_EQ(view.rows().size(), 30);
    EXPECT_TRUE(view.moreButton());
}

TEST(RightSidebarHistoryView, TheUndoButtonReversesTheTopEntryAndMovesOn)
{
    auto scratch = TestSupport::makeScratchDir();
    const QDir root(scratch->path());
    TestSupport::writeFile(root.filePath("dest/a.txt"), "a");
    QDir().mkpath(root.filePath("src"));
    FootprintsStore store;
    store.record(FootprintKind::copy, QStringLiteral("older"), someSteps);
    store.record(FootprintKind::move, QStringLiteral("Move 'a.txt'"),
                 {ReverseStep::moveBack(QUrl::fromLocalFile(root.filePath("dest/a.txt")),
                                        QUrl::fromLocalFile(root.filePath("src/a.txt")))});
    RightSidebarHistoryView view(&store);
    view.resize(260, 400);
    view.show();
    ASSERT_EQ(view.rows().size(), 2);
    QToolButton* undo = view.rows().first()->undoButton();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->toolTip(), L10n::text("footprints.undo.button"));
    undo->click();
    ASSERT_TRUE(waitFor([&] { return store.footprints().last().undone; }));
    EXPECT_TRUE(QFile::exists(root.filePath("src/a.txt")));
    ASSERT_TRUE(waitFor([&] {
        return view.rows().first()->marker() == OperationHistoryPage::Marker::undoneBadge;
    }));
    EXPECT_EQ(view.rows().at(1)->marker(), OperationHistoryPage::Marker::undoButton);
}
