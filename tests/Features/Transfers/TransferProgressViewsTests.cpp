/*
 * Checks how the views of the transfer queue follow it: the delayed progress window, the job list
 * with its rows, the queue section and the button with its badge. HeldJobs fills a real
 * TransferCenter with jobs whose futures stay open until a test ends them, so a busy queue can be
 * observed at rest. The first job runs while later ones wait, and releasing or cancelling jobs
 * changes what the views show. Views and presenters get a pointer to the centre, so each test
 * declares the centre first and lets it outlive them.
 */
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/TransferJob.h"
#include "Domain/Support/Localization.h"
#include "Features/Transfers/Views/TransferJobListView.h"
#include "Features/Transfers/Views/TransferProgressPanel.h"
#include "Features/Transfers/Views/TransferProgressRow.h"
#include "Features/Transfers/Views/TransferProgressWindowController.h"
#include "Features/Transfers/Views/TransferProgressWindowPresenter.h"
#include "Features/Transfers/Views/TransferQueueButton.h"
#include "Features/Transfers/Views/TransferQueueSection.h"

#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// For effects that arrive through the event loop, such as the delayed opening. Where a test checks
// without it, the effect must already be there when the call returns.
bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// Jobs that run until the test lets them finish.
class HeldJobs {
public:
    explicit HeldJobs(TransferCenter& center)
        : m_center(center)
    {
    }
    // Ends what is still held, so no job is left waiting on its promise. Views declared after this
    // object are gone by then, while the centre, declared before it, still exists.
    ~HeldJobs() { releaseAll(); }

    // The body starts the promise and returns its future, which keeps the job busy until finish()
    // is called. The promise is shared between the list and the body, so it lives as long as
    // either needs it.
    TransferJob* add(const QString& title = QStringLiteral("Copy 'a'"))
    {
        auto promise = std::make_shared<QPromise<void>>();
        m_promises << promise;
        auto* job = new TransferJob(FileTransferProgressKind::copy, title, [promise](TransferJob&) {
            promise->start();
            return promise->future();
        });
        // Only the promise is kept here; the job's pointer goes to the centre and to the caller.
        m_center.enqueue(job);
        return job;
    }

    // Ends the running job.
    void releaseFirst()
    {
        // Promises are stored in the order the jobs were added, so the first one belongs to the
        // job that runs. An empty list is left alone.
        if (!m_promises.isEmpty())
            m_promises.takeFirst()->finish();
    }

    void releaseAll()
    {
        // Also finishes promises of jobs that have not begun. When their turn comes, their body
        // returns a future that is already finished.
        while (!m_promises.isEmpty())
            releaseFirst();
        // The jobs leave the queue through the event loop. Waiting for that here lets callers
        // check the idle state straight away.
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_center.jobs().isEmpty(); }, 2000));
    }

private:
    TransferCenter& m_center;
    QList<std::shared_ptr<QPromise<void>>> m_promises;
};

} // namespace

TEST(TransferProgressWindow, OpensAfterTheDelayOnlyWhileBusy)
{
    TransferCenter center;
    HeldJobs jobs(center);
    // Declared before the presenter, which holds a pointer to it. The delay is a parameter, so the
    // tests can run on milliseconds.
    TransferProgressWindowController controller(40ms);
    TransferProgressWindowPresenter presenter(&center, nullptr, &controller);

    // Jobs that end within the delay never open the panel.
    jobs.add();
    EXPECT_TRUE(controller.schedule().isShowPending());
    jobs.releaseAll();
    EXPECT_FALSE(controller.schedule().isShowPending());
    // Twice the delay of 40 ms: a timer that was still running would have fired by now.
    QTest::qWait(80);
    EXPECT_FALSE(controller.panel());

    jobs.add();
    jobs.add(QStringLiteral("Copy 'b'"));
    ASSERT_TRUE(waitFor([&] { return controller.panel() != nullptr; }));
    TransferProgressPanel* panel = controller.panel();
    EXPECT_EQ(panel->width(), 380);
    EXPECT_EQ(panel->list()->rows().size(), 2);
    // Dividers stand between rows only, so two rows have one.
    EXPECT_EQ(panel->list()->dividerCount(), 1);
    // Opening must not take the keyboard focus away from the window the user works in.
    EXPECT_FALSE(panel->isActiveWindow());

    // The queue empties: closed by the controller, which is no dismissal.
    jobs.releaseAll();
    ASSERT_TRUE(waitFor([&] { return controller.panel() == nullptr; }));
    EXPECT_FALSE(controller.schedule().userDismissed());
}

TEST(TransferProgressWindow, StaysClosedAfterTheUserClosedItUntilTheQueueWasEmpty)
{
    TransferCenter center;
    HeldJobs jobs(center);
    TransferProgressWindowController controller(20ms);
    TransferProgressWindowPresenter presenter(&center, nullptr, &controller);

    jobs.add();
    ASSERT_TRUE(waitFor([&] { return controller.panel() != nullptr; }));
    // Closing the panel itself counts as the user's dismissal, unlike the closing by the
    // controller when the queue empties.
    controller.panel()->close();
    EXPECT_FALSE(controller.panel());
    EXPECT_TRUE(controller.schedule().userDismissed());

    jobs.add();
    // Three times the delay of 20 ms. New work neither reopens a dismissed panel nor schedules an
    // opening.
    QTest::qWait(60);
    EXPECT_FALSE(controller.panel());
    EXPECT_FALSE(controller.schedule().isShowPending());

    // An empty queue clears the dismissal, so the next job opens the panel again.
    jobs.releaseAll();
    EXPECT_FALSE(controller.schedule().userDismissed());
    jobs.add();
    ASSERT_TRUE(waitFor([&] { return controller.panel() != nullptr; }));
}

TEST(TransferProgressWindow, GrowsDownwardUnderAFixedTopAsJobsArrive)
{
    TransferCenter center;
    HeldJobs jobs(center);
    TransferProgressWindowController controller(10ms);
    TransferProgressWindowPresenter presenter(&center, nullptr, &controller);
    jobs.add();
    ASSERT_TRUE(waitFor([&] { return controller.panel() != nullptr; }));
    TransferProgressPanel* panel = controller.panel();
    // Waits until the height has moved off 120, so that the rectangle taken next is one fitted to
    // a single row.
    ASSERT_TRUE(waitFor([&] { return panel->height() != 120; }));
    const QRect one = panel->geometry();
    EXPECT_GE(one.height(), 48);
    for (int i = 0; i < 3; ++i)
        jobs.add();
    ASSERT_TRUE(waitFor([&] { return panel->height() > one.height(); }));
    // Only the bottom edge may move when the panel grows.
    EXPECT_EQ(panel->geometry().top(), one.top());
    EXPECT_EQ(panel->width(), 380);
}

TEST(TransferProgressRow, FollowsItsJobAndCancels)
{
    TransferCenter center;
    HeldJobs jobs(center);
    TransferJob* running = jobs.add();
    jobs.add(QStringLiteral("Copy 'b'"));
    TransferJobListView list(&center, {});
    ASSERT_EQ(list.rows().size(), 2);
    TransferProgressRow* first = list.rows().at(0);
    TransferProgressRow* second = list.rows().at(1);
    // The jobs run one at a time: the first starts once the event loop runs, and the second keeps
    // waiting behind it.
    ASSERT_TRUE(waitFor([&] { return !first->state().showsWaiting; }));
    EXPECT_TRUE(second->state().showsWaiting);
    EXPECT_EQ(second->state().title, "Copy 'b'");

    running->progress()->start(8);
    // 1 of 8 is 12.5 percent, and the half rounds up to 13.
    running->progress()->setCompleted(1);
    ASSERT_TRUE(waitFor([&] { return first->state().percent == "13%"; }));
    EXPECT_EQ(first->state().counts, "1 / 8");

    // Cancelling the waiting job removes its row at once; the running one turns to
    // "cancelling" and stays until its body ends.
    second->cancelButton()->click();
    EXPECT_EQ(list.rows().size(), 1);
    EXPECT_EQ(list.dividerCount(), 0);
    first->cancelButton()->click();
    ASSERT_TRUE(waitFor([&] { return !first->cancelButton()->isEnabled(); }));
    EXPECT_EQ(first->cancelButton()->text(), L10n::text("transfer.cancelling"));
    EXPECT_EQ(list.rows().size(), 1);
    jobs.releaseAll();
    // Needs no wait, as releaseAll() has already waited for the queue to empty and a row goes with
    // its job.
    EXPECT_TRUE(list.rows().isEmpty());
}

TEST(TransferQueueSection, ShowsTheEmptyStateOnlyWhileIdleAndScrolls)
{
    TransferCenter center;
    HeldJobs jobs(center);
    TransferQueueSection section(&center);
    EXPECT_TRUE(section.isShowingEmptyState());
    EXPECT_EQ(section.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    jobs.add();
    // No delay, unlike the progress window.
    EXPECT_FALSE(section.isShowingEmptyState());
    jobs.add();
    jobs.add();
    EXPECT_EQ(section.list()->rows().size(), 3);
    EXPECT_EQ(section.list()->dividerCount(), 2);
    jobs.releaseAll();
    EXPECT_TRUE(section.isShowingEmptyState());
}

TEST(TransferQueueButton, CountsJobsInItsBadgeAndRunsItsAction)
{
    TransferCenter center;
    HeldJobs jobs(center);
    int opened = 0;
    TransferQueueButton button(&center, [&] { ++opened; });
    button.resize(32, 28);
    // A child counts as visible only while its parent is shown, so the badge checks depend on
    // this.
    button.show();
    EXPECT_EQ(button.badgeText(), "");
    EXPECT_FALSE(button.badge()->isVisible());
    EXPECT_EQ(button.toolTip(), L10n::text("toolbar.transfer_queue"));

    jobs.add();
    EXPECT_EQ(button.badgeText(), "1");
    EXPECT_TRUE(button.badge()->isVisible());
    for (int i = 0; i < 10; ++i)
        jobs.add();
    // The first job and the ten from the loop.
    EXPECT_EQ(button.badgeText(), "11");
    // The width may grow with the digits but does not fall below the height, so the badge is never
    // narrower than a circle.
    EXPECT_GE(button.badge()->width(), 14);
    EXPECT_EQ(button.badge()->height(), 14);

    // A click on the badge reaches the button.
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.badge()->geometry().center());
    EXPECT_EQ(opened, 1);

    jobs.releaseAll();
    EXPECT_EQ(button.badgeText(), "");
    // The text is gone at once, but the badge may stay visible a little longer, hence the wait.
    ASSERT_TRUE(waitFor([&] { return !button.badge()->isVisible(); }));
}
