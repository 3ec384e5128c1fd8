/*
 * Drives a real TransferCenter through copies that meet a name conflict or fail, and checks which
 * sheet the presenter puts on the window and what closing it leaves behind. The fixture prepares
 * the folders, enqueues copies and casts the presenter's current sheet to the kind a test expects.
 * Transfers move on while the event loop runs, so the tests wait for a condition before they touch
 * a sheet. One sheet shows at a time: a conflict takes the place of an open summary, and an error
 * waits behind the summaries. Two tests build the summary and error views directly to check their
 * sizes.
 */
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/TransferSummary.h"
#include "Domain/Support/Localization.h"
#include "Features/Transfers/Views/ConflictResolutionSheet.h"
#include "Features/Transfers/Views/ConflictResolutionView.h"
#include "Features/Transfers/Views/TransferErrorView.h"
#include "Features/Transfers/Views/TransferNotificationsPresenter.h"
#include "Features/Transfers/Views/TransferSheetDialog.h"
#include "Features/Transfers/Views/TransferSummaryView.h"
#include "Support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

// Outcomes read best with only the lists a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Runs the event loop until the condition holds and gives up with false after 5000 ms. Callers
// wrap it in ASSERT_TRUE, so a timeout ends the test before a null sheet is dereferenced.
bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// A window, a real transfer centre and folders where every copy meets a name conflict.
class TransferSheets : public ::testing::Test {
protected:
    // Both folders get the same three names, so copying any of them raises a conflict. A name left
    // out here, such as missing.txt, has no source and fails instead.
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        root = QDir(scratch->path());
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            TestSupport::writeFile(root.filePath(QStringLiteral("src/") + name), "new");
            TestSupport::writeFile(root.filePath(QStringLiteral("dest/") + name), "old");
        }
        window.resize(600, 400);
        window.show();
    }

    // Names are not checked, which lets a test queue a source that does not exist. Callers then
    // wait for a sheet or for the job list to empty.
    void copy(const QStringList& names)
    {
        QList<QUrl> sources;
        for (const QString& name : names)
            sources << QUrl::fromLocalFile(root.filePath("src/" + name));
        center.enqueueTransfer(
            {sources, QUrl::fromLocalFile(root.filePath("dest")), FileTransferOperation::copy},
            FileTransferProgressKind::copy, "Copy");
    }

    // Null covers three cases alike: no sheet, a hidden one, and one whose content is of another
    // type. That makes it fit for polling with waitFor().
    template <typename Content> Content* shown(const TransferNotificationsPresenter& presenter)
    {
        auto* sheet = qobject_cast<TransferSheetDialog*>(presenter.sheet());
        return sheet && sheet->isVisible() ? qobject_cast<Content*>(sheet->content()) : nullptr;
    }

    // Casts the sheet itself rather than its content, since the tests need the prompt's own
    // buttons and check box.
    static ConflictResolutionSheet* conflictSheet(const TransferNotificationsPresenter& presenter)
    {
        auto* sheet = qobject_cast<ConflictResolutionSheet*>(presenter.sheet());
        return sheet && sheet->isVisible() ? sheet : nullptr;
    }

    // Presses the conflict dialog's button of `label`.
    static void answer(ConflictResolutionSheet* sheet, const char* label)
    {
        // The label is a localization key, compared by its translated text. Returning right after
        // the click matters: the click can close the sheet, and the loop must not go on to its
        // other buttons.
        for (QPushButton* button : sheet->findChildren<QPushButton*>())
            if (button->text() == L10n::text(label))
                return button->click();
        // FAIL leaves only this helper; the calling test carries on and is marked as failed.
        FAIL() << "no button " << label;
    }

    // Declared first and so destroyed last: the folders outlive the centre that copies into them.
    std::unique_ptr<QTemporaryDir> scratch;
    QDir root;
    QWidget window;
    // The presenters get pointers to this and to the window. They are locals of the tests, so they
    // are gone before either is destroyed.
    TransferCenter center;
};

} // namespace

TEST_F(TransferSheets, AConflictThenItsSummaryThenNothing)
{
    TransferNotificationsPresenter presenter(&center, &window);
    // Holds while a presenter exists; the last test checks that it turns false when the presenter
    // is destroyed.
    EXPECT_TRUE(center.conflictPresenterAvailable());
    copy({"a.txt"});
    ASSERT_TRUE(waitFor([&] { return conflictSheet(presenter) != nullptr; }));
    ConflictResolutionSheet* sheet = conflictSheet(presenter);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // One source: no apply-to-all; Escape does not close the prompt and the job waits.
    EXPECT_FALSE(sheet->findChild<QCheckBox*>());
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Gives an Escape that was wrongly accepted the chance to take effect before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(conflictSheet(presenter), sheet);
    EXPECT_EQ(center.jobs().size(), 1);
    // The prefix tells the kind of sheet: conflict-, summary- or error-. Without a sheet the ID is
    // empty.
    EXPECT_TRUE(presenter.shownID().startsWith("conflict-"));

    answer(sheet, "conflict.skip");
    ASSERT_TRUE(waitFor([&] { return shown<TransferSummaryView>(presenter) != nullptr; }));
    EXPECT_TRUE(presenter.shownID().startsWith("summary-"));
    TransferSummaryView* summary = shown<TransferSummaryView>(presenter);
    EXPECT_FALSE(summary->retryButton()) << "skipped items alone offer no retry";
    EXPECT_FALSE(summary->failureList());
    summary->closeButton()->click();
    ASSERT_TRUE(waitFor([&] { return presenter.sheet() == nullptr; }));
    // Closing the sheet also takes its summary off the centre's list, so it cannot be shown again.
    EXPECT_TRUE(center.pendingSummaries().isEmpty());
    EXPECT_EQ(presenter.shownID(), "");
}

TEST_F(TransferSheets, TwoSourcesOfferApplyToAllAndAConflictOutranksASummaryThatComesBack)
{
    TransferNotificationsPresenter presenter(&center, &window);
    copy({"a.txt"});
    ASSERT_TRUE(waitFor([&] { return conflictSheet(presenter) != nullptr; }));
    answer(conflictSheet(presenter), "conflict.skip");
    ASSERT_TRUE(waitFor([&] { return shown<TransferSummaryView>(presenter) != nullptr; }));
    // This summary stays open and pending; its ID tells it apart from the second one later.
    const QString firstSummary = presenter.shownID();

    copy({"b.txt", "c.txt"});
    ASSERT_TRUE(waitFor([&] { return conflictSheet(presenter) != nullptr; }));
    ConflictResolutionSheet* sheet = conflictSheet(presenter);
    ASSERT_TRUE(sheet->findChild<QCheckBox*>());
    // One answer now covers both files, so c.txt needs no prompt of its own.
    sheet->findChild<QCheckBox*>()->setChecked(true);
    answer(sheet, "conflict.skip");
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return shown<TransferSummaryView>(presenter) != nullptr; }));
    EXPECT_EQ(presenter.shownID(), firstSummary) << "the first summary comes back";
    // Waits until both summaries are closed. The markup in the text serves the format check below.
    center.reportError(QStringLiteral("Disk <b>full</b>"));

    // Escape on a summary is its close button.
    QTest::keyClick(presenter.sheet(), Qt::Key_Escape);
    // A visible summary alone would not do, as the first may still be up; the changed ID proves
    // that the second took over.
    ASSERT_TRUE(waitFor([&] {
        return shown<TransferSummaryView>(presenter) && presenter.shownID() != firstSummary;
    }));
    // Index 0 is the succeeded count, here zero, and index 1 the skipped one: b.txt and c.txt make
    // 2.
    EXPECT_EQ(shown<TransferSummaryView>(presenter)->content().counts.at(1).text,
              L10n::format("transfer.summary.skipped %lld", {"2"}));
    shown<TransferSummaryView>(presenter)->closeButton()->click();

    ASSERT_TRUE(waitFor([&] { return shown<TransferErrorView>(presenter) != nullptr; }));
    EXPECT_TRUE(presenter.shownID().startsWith("error-"));
    auto* message = presenter.sheet()->findChild<QLabel*>("message");
    EXPECT_EQ(message->text(), "Disk <b>full</b>");
    // With automatic format detection the label would render the tags instead of showing them.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    QTest::keyClick(presenter.sheet(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return presenter.sheet() == nullptr; }));
    EXPECT_TRUE(center.pendingErrors().isEmpty());
}

TEST_F(TransferSheets, RetryQueuesTheFailedSourcesAndClosesTheSheet)
{
    TransferNotificationsPresenter presenter(&center, &window);
    // The source is gone by the time the copy reaches it.
    copy({"missing.txt"});
    ASSERT_TRUE(waitFor([&] { return shown<TransferSummaryView>(presenter) != nullptr; }));
    TransferSummaryView* summary = shown<TransferSummaryView>(presenter);
    ASSERT_TRUE(summary->retryButton());
    // Being the default button is what lets the Return key below start the retry.
    EXPECT_TRUE(summary->retryButton()->isDefault());
    ASSERT_TRUE(summary->failureList());
    EXPECT_EQ(summary->content().failures.first().name, "missing.txt");
    const QString firstID = presenter.shownID();

    // The file turns up; Return retries it and the retry succeeds without a new sheet.
    TestSupport::writeFile(root.filePath("src/missing.txt"), "late");
    QTest::keyClick(presenter.sheet(), Qt::Key_Return);
    // A closed sheet alone could be seen while the retried copy still runs, so the queue has to be
    // empty too before the file is checked.
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty() && presenter.sheet() == nullptr; }));
    EXPECT_TRUE(QFile::exists(root.filePath("dest/missing.txt")));
    EXPECT_TRUE(center.pendingSummaries().isEmpty());
}

TEST(TransferSummaryView, FiftyFailuresScrollWithinTheCap)
{
    TransferSummary summary;
    for (int i = 0; i < 50; ++i)
        summary.outcome.failed << FileTransferOutcome::FailedItem{
            QUrl::fromLocalFile(QStringLiteral("/src/file-%1.txt").arg(i)), QStringLiteral("no")};
    TransferSummaryView view(summary, {}, {});
    ASSERT_TRUE(view.failureList());
    // The list stops growing at 220 and scrolls, while the content still carries all 50 entries.
    EXPECT_EQ(view.failureList()->height(), 220);
    EXPECT_EQ(view.content().failures.size(), 50);
    EXPECT_EQ(view.width(), 440);
}

TEST_F(TransferSheets, ErrorSheetIsFixedWidthAndGrowsWithItsMessage)
{
    TransferErrorView shortNote(QStringLiteral("Short."), {});
    // Twenty groups of 20 letters, each followed by a space, so the text has places to wrap.
    TransferErrorView longNote(QString(400, u'x').replace(QRegularExpression("(x{20})"), "\\1 "),
                               {});
    // Neither view is shown, so their sizes have to be worked out explicitly before they are
    // compared.
    shortNote.adjustSize();
    longNote.adjustSize();
    EXPECT_EQ(shortNote.width(), 380);
    EXPECT_EQ(longNote.width(), 380);
    EXPECT_GT(longNote.sizeHint().height(), shortNote.sizeHint().height());
    EXPECT_TRUE(longNote.okButton()->isDefault());
}

TEST_F(TransferSheets, GoingAwayAnswersAPendingConflictKeepBothForAll)
{
    auto presenter = std::make_unique<TransferNotificationsPresenter>(&center, &window);
    copy({"a.txt"});
    ASSERT_TRUE(waitFor([&] { return center.pendingConflict().has_value(); }));
    // Destroying the presenter with the question open must not leave the job waiting for good. The
    // conflict is answered with keep both: a.txt is taken in dest, so the copy lands as "a
    // (2).txt".
    presenter.reset();
    EXPECT_FALSE(center.conflictPresenterAvailable());
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    EXPECT_TRUE(QFile::exists(root.filePath("dest/a (2).txt")));
}
