/*
 * Tests the rules behind the transfer views without building a widget: row texts and phases, what
 * a summary shows, the geometry of panel and badge, and the queue toggle. Most functions under
 * test turn plain values into a result that is compared directly, and an empty optional means
 * there is nothing to show or change. Two tests depend on their order of steps: one job is led
 * through its phases, and repeated toggles work on the same two stored settings.
 */
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/TransferJob.h"
#include "Domain/Models/TransferSummary.h"
#include "Domain/Support/Localization.h"
#include "Features/Transfers/ViewModels/RightSidebarQueueToggle.h"
#include "Features/Transfers/ViewModels/TransferProgressPanelGeometry.h"
#include "Features/Transfers/ViewModels/TransferQueueBadgeLayout.h"
#include "Features/Transfers/ViewModels/TransferRowState.h"
#include "Features/Transfers/ViewModels/TransferSummaryContent.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

// Outcomes read best with only the lists a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// The outcomes need only URLs. The last part of the path is what a failure shows as its name, so
// file("d") appears as "d".
QUrl file(const QString& name)
{
    return QUrl::fromLocalFile(QStringLiteral("/src/") + name);
}

} // namespace

TEST(TransferRowState, PercentRoundsHalvesAwayFromZero)
{
    struct Case {
        double fraction;
        QString text;
    };
    // 0.125 and 0.375 are exact in binary and so give true halves: 12.5 becomes 13 and 37.5
    // becomes 38. Rounding halves to even would give 12 for the first. Near zero, 0.4 percent
    // drops to 0 while 0.5 rises to 1.
    for (const Case& c : {Case{0, "0%"}, Case{0.125, "13%"}, Case{0.375, "38%"}, Case{1, "100%"},
                          Case{0.004, "0%"}, Case{0.005, "1%"}})
        EXPECT_EQ(TransferRowState::percentText(c.fraction), c.text) << c.fraction;
    EXPECT_EQ(TransferRowState::countsText(1, 8), "1 / 8");
}

TEST(TransferRowState, FollowsTheJobThroughItsPhases)
{
    // No centre is involved; the test sets state and progress by hand, so each phase can be looked
    // at in turn.
    TransferJob job(FileTransferProgressKind::move, QStringLiteral("Move 'x'"),
                    [](TransferJob&) { return QtFuture::makeReadyFuture(); });
    FileTransferProgress& progress = *job.progress();

    // A snapshot: it keeps the queued values while the job moves on, which the comparison of
    // cancel titles at the end relies on.
    TransferRowState queued = TransferRowState::of(job);
    EXPECT_EQ(queued.kindLabel, localizedLabel(FileTransferProgressKind::move));
    EXPECT_TRUE(queued.showsWaiting);
    EXPECT_EQ(queued.bar, TransferRowState::Bar::empty);
    EXPECT_FALSE(queued.showsFileLine);
    EXPECT_EQ(queued.title, "Move 'x'");
    EXPECT_TRUE(queued.cancelEnabled);

    job.setState(TransferJob::State::active);
    progress.beginPreparing();
    TransferRowState preparing = TransferRowState::of(job);
    EXPECT_FALSE(preparing.showsWaiting);
    // No total is known while preparing, so there is no fraction the bar could show.
    EXPECT_EQ(preparing.bar, TransferRowState::Bar::indeterminate);
    EXPECT_TRUE(preparing.showsPreparingNote);

    // A total of 0 shows an empty bar with "0 / 0" and "0%"; no current name leaves it empty.
    progress.beginTransfer(0);
    TransferRowState empty = TransferRowState::of(job);
    EXPECT_EQ(empty.bar, TransferRowState::Bar::fraction);
    EXPECT_EQ(empty.counts, "0 / 0");
    EXPECT_EQ(empty.percent, "0%");
    EXPECT_EQ(empty.fileName, "");

    // Begins again on the same progress with a real total. 3 of 8 is 0.375, which the bar takes
    // unrounded while the text shows 38%.
    progress.beginTransfer(8);
    progress.setCompleted(3);
    progress.setCurrentFileName(QStringLiteral("photo.jpg"));
    TransferRowState running = TransferRowState::of(job);
    EXPECT_DOUBLE_EQ(running.barValue, 0.375);
    EXPECT_EQ(running.counts, "3 / 8");
    EXPECT_EQ(running.percent, "38%");
    EXPECT_EQ(running.fileName, "photo.jpg");

    // Only asks the job to stop. The row reacts at once by disabling its button, so a second press
    // is not possible.
    progress.cancel();
    TransferRowState cancelling = TransferRowState::of(job);
    EXPECT_FALSE(cancelling.cancelEnabled);
    EXPECT_EQ(cancelling.cancelTitle, L10n::text("transfer.cancelling"));
    EXPECT_NE(queued.cancelTitle, cancelling.cancelTitle);
}

TEST(TransferSummaryContent, ShowsCountsNoteFailuresAndRetryByTheOutcome)
{
    struct Case {
        const char* name;
        // Filled with designated initializers, which have to follow the member order of the type;
        // lists left out are empty.
        FileTransferOutcome outcome;
        // The number of count lines expected, not the number of files.
        int counts;
        // Empty when the run was not cancelled, as then no note is shown.
        std::optional<QString> note;
        bool retry;
        const char* title;
    };
    const char* withIssues = "transfer.summary.title";
    const char* cancelled = "transfer.summary.title.cancelled";
    // The user's own Skip is no issue.
    const char* skipped = "transfer.summary.title.skipped";
    // Failed or remaining items bring the retry offer; skipped items or a cancel alone do not.
    // Remaining items get no count line but are numbered in the note, so b and c left over give 0
    // lines and a note with 2. A failure outranks a cancel in the title: the case with both is
    // titled as having issues, yet keeps its cancellation note.
    const QList<Case> cases{
        {"skipped only", {.skipped = {file("a")}}, 2, std::nullopt, false, skipped},
        {"cancelled, nothing left",
         {.cancelled = true},
         0,
         L10n::text("transfer.summary.cancelled"),
         false,
         cancelled},
        {"cancelled with items left",
         {.cancelled = true, .remaining = {file("b"), file("c")}},
         0,
         L10n::format("transfer.summary.cancelled_remaining %lld", {"2"}),
         true,
         cancelled},
        {"cancelled after one was done",
         {.succeeded = {{file("a"), file("x/a"), false}}, .cancelled = true,
          .remaining = {file("b")}},
         1,
         L10n::format("transfer.summary.cancelled_remaining %lld", {"1"}),
         true,
         cancelled},
        {"cancelled after a failure",
         {.failed = {{file("d"), "gone"}}, .cancelled = true},
         2,
         L10n::text("transfer.summary.cancelled"),
         true,
         withIssues},
        {"failed", {.failed = {{file("d"), "gone"}}}, 2, std::nullopt, true, withIssues},
    };
    for (const Case& c : cases) {
        const TransferSummaryContent content =
            TransferSummaryContent::of(TransferSummary{.outcome = c.outcome});
        EXPECT_EQ(content.title, L10n::text(c.title)) << c.name;
        EXPECT_EQ(content.counts.size(), c.counts) << c.name;
        EXPECT_EQ(content.cancellationNote, c.note) << c.name;
        EXPECT_EQ(content.offersRetry, c.retry) << c.name;
        // The succeeded count comes first, also at zero, unless the user's cancel stopped a run
        // that did nothing.
        if (c.counts > 0) {
            // Reached only for cases that expect lines, as first() must not be called on an empty
            // list.
            EXPECT_EQ(content.counts.first().text,
                      L10n::format("transfer.summary.succeeded %lld",
                                   {QString::number(c.outcome.succeeded.size())}))
                << c.name;
        }
    }
    // Reuses the last row of the table, so the plain failure has to stay at its end.
    const TransferSummaryContent failed =
        TransferSummaryContent::of(TransferSummary{.outcome = cases.last().outcome});
    ASSERT_EQ(failed.failures.size(), 1);
    EXPECT_EQ(failed.failures.first().name, "d");
    EXPECT_EQ(failed.failures.first().message, "gone");
    // The failed count comes after the succeeded one and is the line that stands out in colour.
    EXPECT_EQ(failed.counts.last().tint, TransferSummaryContent::Tint::orange);
}

TEST(TransferProgressPanelGeometry, OpensTopRightAndFitsUnderAFixedTop)
{
    using namespace TransferProgressPanelGeometry;
    const QRect screen(0, 25, 1440, 875);
    // The origin keeps 20 from the right and top edges of the available area: x is 1440 - 380 - 20
    // = 1040 and y is 25 + 20 = 45. Without a screen there is no position to give.
    EXPECT_EQ(topRightOrigin(screen, QSize(380, 120)), QPoint(1440 - 380 - 20, 45));
    EXPECT_EQ(topRightOrigin(std::nullopt, QSize(380, 120)), std::nullopt);
    // 80 less than the screen's height of 875; without a screen a fixed 820 applies.
    EXPECT_EQ(heightLimit(screen), 795);
    EXPECT_EQ(heightLimit(std::nullopt), 820);
    // The wanted height is held between 48 and the limit: 10 is raised, 5000 is cut and 200 passes
    // unchanged.
    EXPECT_EQ(wantedHeight(10, 795), 48);
    EXPECT_EQ(wantedHeight(5000, 795), 795);
    EXPECT_EQ(wantedHeight(200, 795), 200);
    const QRect panel(1040, 45, 380, 120);
    // A difference of a fraction yields nothing, so the panel is left alone. The heights 300 and
    // 60 keep left, top and width, and only the bottom edge moves.
    EXPECT_EQ(refitted(panel, 120.4), std::nullopt);
    EXPECT_EQ(refitted(panel, 300), QRect(1040, 45, 380, 300));
    EXPECT_EQ(refitted(panel, 60), QRect(1040, 45, 380, 60));
}

TEST(TransferQueueBadgeLayout, HidesWhenIdleAndWidensForLongCounts)
{
    using namespace TransferQueueBadgeLayout;
    EXPECT_EQ(text(0), std::nullopt);
    EXPECT_EQ(text(3), "3");
    // A text 13 wide gets 6 of padding and gives 19. One 6 wide would give 12 and is raised to 14,
    // so that short counts sit in a circle.
    EXPECT_EQ(frame(QSize(6, 11)), QSize(14, 14));
    const QSize wide = frame(QSize(13, 11));
    EXPECT_EQ(wide, QSize(19, 14));
    // The circle takes the frame's height, not its widened side.
    EXPECT_EQ(circleDiameter(wide), 14);
}

TEST(RightSidebarQueueToggle, OpensTheQueueTabAndClosesItOnTheSecondPress)
{
    auto scratch = TestSupport::makeScratchDir();
    // A file of its own in the scratch folder, so the test does not touch real settings. The
    // folder is declared first and outlives the store.
    UserDefaults defaults(scratch->filePath("defaults.json"));
    defaults.set("showRightSidebar", true);
    defaults.set("rightSidebarSelectedTab", "history");
    // Another tab shown: switch to the queue rather than hide.
    RightSidebarQueueToggle::toggle(defaults);
    EXPECT_TRUE(defaults.boolean("showRightSidebar"));
    EXPECT_EQ(defaults.string("rightSidebarSelectedTab"), "queue");
    RightSidebarQueueToggle::toggle(defaults);
    // The queue was already showing, so this press hides the sidebar. The tab stays selected, and
    // the third press only has to show the sidebar again.
    EXPECT_FALSE(defaults.boolean("showRightSidebar"));
    EXPECT_EQ(defaults.string("rightSidebarSelectedTab"), "queue");
    RightSidebarQueueToggle::toggle(defaults);
    EXPECT_TRUE(defaults.boolean("showRightSidebar"));
}
