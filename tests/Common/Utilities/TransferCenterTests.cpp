#include "Common/Utilities/FootprintsStore.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/TransferJob.h"
#include "Infrastructure/FileSystem/FileTransferService.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPromise>
#include <QTest>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

// Outcomes read best with only the lists a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using Script = std::function<FileTransferOutcome(const FileTransferRequest&,
                                                 const FileTransferService::ConflictHandler&)>;

// An engine that runs a script on a worker thread in place of real file work.
class ScriptedService : public FileTransferService {
public:
    explicit ScriptedService(Script script)
        : m_script(std::move(script))
    {
    }

    QFuture<FileTransferOutcome> execute(const FileTransferRequest& request, FileTransferProgress*,
                                         ConflictHandler onConflict) override
    {
        QFuture<FileTransferOutcome> run =
            QtConcurrent::run([this, request, onConflict](QPromise<FileTransferOutcome>& promise) {
                try {
                    promise.addResult(m_script(request, onConflict));
                } catch (...) {
                    promise.setException(std::current_exception());
                }
            });
        m_runs << run;
        return run;
    }

    // Like the real engine, going away waits for the run in progress.
    ~ScriptedService() override
    {
        for (QFuture<FileTransferOutcome>& run : m_runs) {
            try {
                run.waitForFinished();
            } catch (...) {
                // The centre saw the error already; only the end of the run matters here.
            }
        }
    }

private:
    Script m_script;
    QList<QFuture<FileTransferOutcome>> m_runs;
};

QUrl file(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

FileTransferRequest copyOf(QList<QUrl> sources,
                           FileTransferOperation operation = FileTransferOperation::copy)
{
    return {std::move(sources), file("/dest"), operation};
}

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// Counts "TessaplumeReloadPanels" posts while it lives.
struct ReloadCounter {
    QObject context;
    int count = 0;
    ReloadCounter()
    {
        NotificationCenter::defaultCenter().addObserver("TessaplumeReloadPanels", &context,
                                                        [this](const Notification&) { ++count; });
    }
};

} // namespace

TEST(TransferCenter, RunsJobsOneAtATimeInArrivalOrder)
{
    std::mutex mutex;
    QStringList events;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    TransferCenter center(
        std::make_unique<ScriptedService>([&](const FileTransferRequest& request, const auto&) {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            QThread::msleep(20);
            {
                std::lock_guard lock(mutex);
                events << request.sources.first().fileName();
            }
            running.fetch_sub(1);
            return FileTransferOutcome{.succeeded = {{request.sources.first(), {}, false}}};
        }));
    ReloadCounter reloads;
    for (const char* name : {"a", "b", "c"})
        center.enqueueTransfer(copyOf({file(QStringLiteral("/src/") + name)}),
                               FileTransferProgressKind::copy, name);
    EXPECT_EQ(center.jobs().size(), 3);
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    EXPECT_EQ(events, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(reloads.count, 3);
    EXPECT_TRUE(center.pendingSummaries().isEmpty());
}

TEST(TransferCenter, QueuesASummaryOnlyForRunsThatWereNotClean)
{
    const QUrl a = file("/src/a"), b = file("/src/b");
    struct Case {
        const char* name;
        FileTransferOutcome outcome;
        bool summary;
    };
    const Case cases[] = {
        {"all copied", {.succeeded = {{a, {}, false}}}, false},
        {"nothing to do", {}, false},
        {"one skipped beside one copied", {.succeeded = {{a, {}, false}}, .skipped = {b}}, false},
        {"every item skipped", {.skipped = {a, b}}, true},
        {"one failed", {.succeeded = {{a, {}, false}}, .failed = {{b, "no"}}}, true},
        {"cancelled", {.succeeded = {{a, {}, false}}, .cancelled = true, .remaining = {b}}, true},
    };
    for (const Case& c : cases) {
        TransferCenter center(std::make_unique<ScriptedService>(
            [&c](const auto&, const auto&) { return c.outcome; }));
        center.enqueueTransfer(copyOf({a, b}), FileTransferProgressKind::copy, "t");
        ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); })) << c.name;
        ASSERT_EQ(center.pendingSummaries().size(), c.summary ? 1 : 0) << c.name;
        if (c.summary) {
            EXPECT_EQ(center.pendingSummaries().first().outcome, c.outcome) << c.name;
            EXPECT_EQ(center.pendingSummaries().first().destination, file("/dest")) << c.name;
        }
    }
}

TEST(TransferCenter, TurnsRejectedRequestsIntoNotesButNeverForTheSameLocation)
{
    struct Case {
        FileTransferError error;
        std::optional<QString> note;
    };
    const Case cases[] = {
        {FileTransferError::cannotMoveIntoSelfOrDescendant(),
         FileTransferError::cannotMoveIntoSelfOrDescendant().description()},
        {FileTransferError::insufficientSpace(5'000'000, 1'000),
         FileTransferError::insufficientSpace(5'000'000, 1'000).description()},
        {FileTransferError::sameLocation(), std::nullopt},
    };
    for (const Case& c : cases) {
        TransferCenter center(std::make_unique<ScriptedService>(
            [&c](const auto&, const auto&) -> FileTransferOutcome { throw c.error; }));
        ReloadCounter reloads;
        center.enqueueTransfer(copyOf({file("/src/a")}), FileTransferProgressKind::move, "t");
        ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
        EXPECT_EQ(reloads.count, 1);
        EXPECT_TRUE(center.pendingSummaries().isEmpty());
        if (c.note) {
            ASSERT_EQ(center.pendingErrors().size(), 1);
            EXPECT_EQ(center.pendingErrors().first().message, *c.note);
        } else {
            EXPECT_TRUE(center.pendingErrors().isEmpty());
        }
    }
    EXPECT_TRUE(FileTransferError::insufficientSpace(5'000'000, 1'000).description().contains("5"));
}

TEST(TransferCenter, HoldsTheEngineOnAPromptUntilTheUserAnswers)
{
    std::atomic<bool> answered{false};
    FileTransferResolution seen;
    TransferCenter center(std::make_unique<ScriptedService>(
        [&](const FileTransferRequest& request, const FileTransferService::ConflictHandler& ask) {
            seen = ask(file("/dest/a"));
            answered = true;
            return FileTransferOutcome{.skipped = request.sources};
        }));
    center.setConflictPresenterAvailable(true);
    center.enqueueTransfer(copyOf({file("/src/a"), file("/src/b")}), FileTransferProgressKind::copy,
                           "t");
    ASSERT_TRUE(waitFor([&] { return center.pendingConflict().has_value(); }));
    EXPECT_EQ(center.pendingConflict()->url, file("/dest/a"));
    EXPECT_EQ(center.pendingConflict()->remaining, 2);
    ASSERT_TRUE(center.currentPresentation());
    EXPECT_TRUE(center.currentPresentation()->id().startsWith("conflict-"));
    QTest::qWait(50);
    EXPECT_FALSE(answered);
    center.dismissCurrent();
    EXPECT_TRUE(center.pendingConflict().has_value());

    center.resolveConflict({FileTransferConflictPolicy::skip, true});
    EXPECT_FALSE(center.pendingConflict().has_value());
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    EXPECT_EQ(seen, (FileTransferResolution{FileTransferConflictPolicy::skip, true}));
    center.resolveConflict({});
}

TEST(TransferCenter, AnswersKeepBothForAllWhenNoWindowCanAsk)
{
    FileTransferResolution seen{FileTransferConflictPolicy::skip, false};
    TransferCenter center(std::make_unique<ScriptedService>(
        [&](const FileTransferRequest&, const FileTransferService::ConflictHandler& ask) {
            seen = ask(file("/dest/a"));
            return FileTransferOutcome{};
        }));
    center.enqueueTransfer(copyOf({file("/src/a")}), FileTransferProgressKind::copy, "t");
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    EXPECT_EQ(seen, (FileTransferResolution{FileTransferConflictPolicy::keepBoth, true}));
    EXPECT_FALSE(center.pendingConflict().has_value());
}

TEST(TransferCenter, AConflictTakesTheSheetOverAndTheSummaryComesBack)
{
    TransferCenter center(std::make_unique<ScriptedService>(
        [](const FileTransferRequest& request, const FileTransferService::ConflictHandler& ask) {
            if (request.sources.first().fileName() == "ask")
                ask(file("/dest/ask"));
            return FileTransferOutcome{.failed = {{request.sources.first(), "no"}}};
        }));
    center.setConflictPresenterAvailable(true);
    center.enqueueTransfer(copyOf({file("/src/fail")}), FileTransferProgressKind::copy, "t");
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    const QString summaryID = center.currentPresentation()->id();
    EXPECT_EQ(summaryID,
              "summary-"
                  + center.pendingSummaries().first().id.toString(QUuid::WithoutBraces).toUpper());

    center.enqueueTransfer(copyOf({file("/src/ask")}), FileTransferProgressKind::copy, "t");
    ASSERT_TRUE(waitFor([&] { return center.pendingConflict().has_value(); }));
    EXPECT_TRUE(center.currentPresentation()->id().startsWith("conflict-"));
    center.resolveConflict({});
    EXPECT_EQ(center.currentPresentation()->id(), summaryID);
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));

    center.reportError("disk on fire");
    center.dismissCurrent();
    center.dismissCurrent();
    ASSERT_TRUE(center.currentPresentation());
    EXPECT_TRUE(center.currentPresentation()->id().startsWith("error-"));
    center.dismissError();
    EXPECT_FALSE(center.currentPresentation());
}

TEST(TransferCenter, CancelDiscardsQueuedJobsWithoutRunningThem)
{
    TransferCenter center(std::make_unique<ScriptedService>(
        [](const auto&, const auto&) { return FileTransferOutcome{}; }));
    QStringList ran;
    QStringList discarded;
    auto makeJob = [&](const QString& name) {
        auto* job =
            new TransferJob(FileTransferProgressKind::trash, name, [&ran, name](TransferJob&) {
                ran << name;
                return QtFuture::makeReadyFuture();
            });
        job->setOnDiscard([&discarded, name] { discarded << name; });
        return job;
    };
    TransferJob* first = makeJob("first");
    TransferJob* second = makeJob("second");
    TransferJob* third = makeJob("third");
    center.enqueue(first);
    center.enqueue(second);
    center.enqueue(third);
    center.cancel(second->id());
    third->progress()->cancel();
    EXPECT_EQ(center.jobs().size(), 2);
    center.cancel(QUuid::createUuid());
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    EXPECT_EQ(ran, QStringList{"first"});
    EXPECT_EQ(discarded, (QStringList{"second", "third"}));
}

TEST(TransferCenter, CancellingTheRunningJobLetsItsBodyFinish)
{
    TransferCenter center(std::make_unique<ScriptedService>([](const auto& request, const auto&) {
        return FileTransferOutcome{.cancelled = true, .remaining = request.sources};
    }));
    bool started = false;
    auto* job = new TransferJob(FileTransferProgressKind::copy, "slow", [&](TransferJob& self) {
        started = true;
        return QtConcurrent::run([cancel = self.progress()->cancellation()] {
            while (!cancel->flag())
                QThread::msleep(1);
        });
    });
    center.enqueue(job);
    ASSERT_TRUE(waitFor([&] { return started; }));
    center.cancel(job->id());
    EXPECT_EQ(center.jobs().size(), 1);
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
}

// The queue may go while a job's body still runs (a window's queue at its end, a test's): the
// body is told to stop and may report into the job's progress until its future ends, which only
// then goes with its job.
TEST(TransferCenter, GoingAwayWhileAJobRunsKeepsItsProgressUntilTheBodyEnds)
{
    QPromise<void> work;
    work.start();
    QPointer<FileTransferProgress> progress;
    bool queuedRan = false;
    {
        TransferCenter center;
        center.enqueue(
            new TransferJob(FileTransferProgressKind::trash, "running", [&](TransferJob& job) {
                progress = job.progress();
                return work.future();
            }));
        center.enqueue(
            new TransferJob(FileTransferProgressKind::trash, "queued", [&](TransferJob&) {
                queuedRan = true;
                return QtFuture::makeReadyFuture();
            }));
        ASSERT_TRUE(waitFor([&] { return !progress.isNull(); }));
    }
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->cancellation()->flag());
    progress->finish();
    work.finish();
    EXPECT_TRUE(waitFor([&] { return progress.isNull(); }));
    EXPECT_FALSE(queuedRan);
}

TEST(TransferCenter, RetryQueuesFailedThenRemainingSources)
{
    QList<FileTransferRequest> requests;
    TransferCenter center(std::make_unique<ScriptedService>([&](const auto& request, const auto&) {
        requests << request;
        return FileTransferOutcome{};
    }));
    const QUrl a = file("/src/a"), b = file("/src/b"), c = file("/src/c");
    const TransferSummary summary{.outcome = {.failed = {{a, "x"}, {b, "y"}}, .remaining = {c}},
                                  .destination = file("/dest"),
                                  .operation = FileTransferOperation::move};
    const TransferSummary empty{.outcome = {.skipped = {a}}, .destination = file("/dest")};
    center.retry(empty);
    center.retry(summary);
    ASSERT_EQ(center.jobs().size(), 1);
    EXPECT_EQ(center.jobs().first()->kind(), FileTransferProgressKind::move);
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first(),
              (FileTransferRequest{{a, b, c}, file("/dest"), FileTransferOperation::move}));
}

TEST(TransferCenter, RecordsOneFootprintOfTheItemsThatReplacedNothing)
{
    FootprintsStore footprints;
    FileTransferOutcome outcome;
    TransferCenter center(std::make_unique<ScriptedService>(
        [&outcome](const auto&, const auto&) { return outcome; }));
    center.setFootprints(&footprints);
    const QUrl a = file("/src/a.txt"), b = file("/src/b.txt");

    outcome = {.succeeded = {{a, file("/dest/a.txt"), true}}};
    center.enqueueTransfer(copyOf({a}, FileTransferOperation::move), FileTransferProgressKind::move,
                           "t");
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    EXPECT_TRUE(footprints.footprints().isEmpty());

    outcome = {.succeeded = {{a, file("/dest/a.txt"), false}, {b, file("/dest/b.txt"), true}}};
    center.enqueueTransfer(copyOf({a, b}, FileTransferOperation::move),
                           FileTransferProgressKind::move, "t");
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    ASSERT_EQ(footprints.footprints().size(), 1);
    const Footprint& moved = footprints.footprints().first();
    EXPECT_EQ(moved.kind, FootprintKind::move);
    EXPECT_TRUE(moved.title.endsWith(": 'a.txt'")) << moved.title.toStdString();
    EXPECT_EQ(moved.steps, QList<ReverseStep>{ReverseStep::moveBack(file("/dest/a.txt"), a)});

    outcome = {.succeeded = {{a, file("/dest/a.txt"), false}}};
    center.enqueueTransfer(copyOf({a}), FileTransferProgressKind::duplicate, "t");
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    ASSERT_EQ(footprints.footprints().size(), 2);
    EXPECT_EQ(footprints.footprints().last().kind, FootprintKind::copy);
    EXPECT_EQ(footprints.footprints().last().steps,
              QList<ReverseStep>{ReverseStep::trashCreated(file("/dest/a.txt"))});
}

TEST(TransferCenter, CopiesThroughTheRealEngineAndKeepsBothWithoutAWindow)
{
    auto scratch = TestSupport::makeScratchDir();
    const QDir root(scratch->path());
    TestSupport::writeFile(root.filePath("src/report.pdf"), "new");
    TestSupport::writeFile(root.filePath("dest/report.pdf"), "old");
    TransferCenter center;
    center.enqueueTransfer({{QUrl::fromLocalFile(root.filePath("src/report.pdf"))},
                            QUrl::fromLocalFile(root.filePath("dest")),
                            FileTransferOperation::copy},
                           FileTransferProgressKind::copy, "t");
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    QFile kept(root.filePath("dest/report (2).pdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "new");
    EXPECT_TRUE(center.pendingSummaries().isEmpty());
    EXPECT_TRUE(center.pendingErrors().isEmpty());
}

TEST(TransferCenter, ABodyThatFailsToStartStillLetsTheQueueMoveOn)
{
    TransferCenter center(std::make_unique<ScriptedService>(
        [](const auto&, const auto&) { return FileTransferOutcome{}; }));
    bool secondRan = false;
    center.enqueue(
        new TransferJob(FileTransferProgressKind::convert, "broken",
                        [](TransferJob&) -> QFuture<void> { throw std::runtime_error("no"); }));
    center.enqueue(new TransferJob(FileTransferProgressKind::convert, "fine", [&](TransferJob&) {
        secondRan = true;
        return QtFuture::makeReadyFuture();
    }));
    ASSERT_TRUE(waitFor([&] { return center.jobs().isEmpty(); }));
    EXPECT_TRUE(secondRan);
}

TEST(TransferCenter, GoingAwayWithAPromptOpenReleasesTheWaitingEngineAsSkip)
{
    std::atomic<bool> asked{false};
    FileTransferResolution seen;
    auto center = std::make_unique<TransferCenter>(std::make_unique<ScriptedService>(
        [&](const FileTransferRequest&, const FileTransferService::ConflictHandler& ask) {
            asked = true;
            seen = ask(file("/dest/a"));
            return FileTransferOutcome{};
        }));
    center->setConflictPresenterAvailable(true);
    center->enqueueTransfer(copyOf({file("/src/a"), file("/src/b")}),
                            FileTransferProgressKind::copy, "t");
    ASSERT_TRUE(waitFor([&] { return center->pendingConflict().has_value(); }));
    center.reset();
    EXPECT_EQ(seen, (FileTransferResolution{FileTransferConflictPolicy::skip, false}));
}

TEST(TransferCenter, GoingAwayBeforeAQuestionArrivesReleasesTheEngineToo)
{
    std::atomic<bool> asking{false};
    FileTransferResolution seen;
    auto center = std::make_unique<TransferCenter>(std::make_unique<ScriptedService>(
        [&](const FileTransferRequest&, const FileTransferService::ConflictHandler& ask) {
            asking = true;
            seen = ask(file("/dest/a"));
            return FileTransferOutcome{};
        }));
    center->setConflictPresenterAvailable(true);
    center->enqueueTransfer(copyOf({file("/src/a")}), FileTransferProgressKind::copy, "t");
    // Start the job, then stop turning the event loop: the question stays undelivered.
    ASSERT_TRUE(
        waitFor([&] { return center->jobs().first()->state() == TransferJob::State::active; }));
    while (!asking)
        QThread::msleep(1);
    QThread::msleep(20);
    center.reset();
    EXPECT_EQ(seen, (FileTransferResolution{FileTransferConflictPolicy::skip, false}));
    QCoreApplication::processEvents();
}
