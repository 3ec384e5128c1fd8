/*
 * Exercises the progress state of a file operation together with its companions: an aggregate of
 * counts, a name holder and a cancellation flag. Workers write into the companions, and
 * publishFromCompanions carries counts and name into the QObject properties, whose change signals
 * are counted with QSignalSpy. The lifecycle calls such as start, beginTransfer and finish each
 * touch a different set of fields, so their order decides what survives. One test runs real
 * threads against the aggregate; others cover the kind names and TransferJob, which has its own
 * progress and runs a body on request.
 */
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/TransferJob.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Every observed field of a progress, to compare whole states in one line.
struct Snapshot {
    std::optional<FileTransferProgressKind> kind;
    std::optional<QString> name;
    qint64 completed;
    qint64 total;
    bool cancelled;
    bool active;
    bool preparing;
    // From here on the values are read straight from the companions and can differ from the
    // properties above: after finish, name is empty while heldName still has the old name.
    bool flag;
    qint64 aggregateCount;
    std::optional<QString> heldName;

    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const FileTransferProgress& p)
{
    return {p.kind(),        p.currentFileName(),       p.completed(),
            p.total(),       p.isCancelled(),           p.isActive(),
            p.isPreparing(), p.cancellation()->flag(),  p.aggregate()->progressCount(),
            p.nameHolder()->name()};
}

// A progress in the middle of a cancelled run: counts, names and flags all set.
void dirty(FileTransferProgress& p)
{
    // start has to come first because it would wipe the counts and names set below. Publishing has
    // to follow the companion writes, or completed would still read 0 and the name would be
    // missing.
    p.start(10);
    p.setKind(FileTransferProgressKind::trash);
    auto counter = std::make_shared<TransferProgressCounter>();
    // The count of 7 is made of 2 units in flight and 5 committed, so a reset that forgot either
    // part would show up in the snapshots.
    p.aggregate()->beginItem(counter);
    counter->add(2);
    p.aggregate()->addCommitted(5);
    p.nameHolder()->set(QStringLiteral("old.txt"));
    p.publishFromCompanions();
    p.cancel();
}

} // namespace

TEST(FileTransferProgress, LifecycleSetsExactlyTheDocumentedFields)
{
    using K = FileTransferProgressKind;
    const std::optional<QString> none;
    const std::optional<QString> oldName = QStringLiteral("old.txt");
    // Of the steps below, only finish clears the kind; a restart keeps it.
    const std::optional<K> trash = K::trash;
    // Starting point is `dirty`: trash kind, "old.txt", 7 of 10, cancelled, flag raised.
    const struct {
        const char* name;
        std::function<void(FileTransferProgress&)> step;
        // Filled by position in the order of Snapshot's members. Four booleans stand side by side,
        // so swapping two members there would still compile but change what each row expects.
        Snapshot expected;
    } cases[] = {
        {"start clears the old run",
         [](auto& p) { p.start(4); },
         {trash, none, 0, 4, false, true, false, false, 0, none}},
        {"beginPreparing is start(0) but preparing",
         [](auto& p) { p.beginPreparing(); },
         {trash, none, 0, 0, false, true, true, false, 0, none}},
        {"beginTransfer sets the total only",
         [](auto& p) { p.beginTransfer(20); },
         {trash, oldName, 7, 20, true, true, false, true, 7, oldName}},
        {"cancel restore phase keeps the cancel",
         [](auto& p) { p.beginCancelRestorePhase(3); },
         {trash, none, 0, 3, true, true, false, true, 0, none}},
        {"finish keeps counts and cancel",
         [](auto& p) { p.finish(); },
         {std::nullopt, none, 7, 10, true, false, false, true, 7, oldName}},
    };
    for (const auto& c : cases) {
        // A new object for each row keeps one step's effects out of the next, so the rows can be
        // reordered freely.
        FileTransferProgress progress;
        dirty(progress);
        c.step(progress);
        EXPECT_EQ(snapshot(progress), c.expected) << c.name;
    }

    FileTransferProgress fresh;
    EXPECT_EQ(snapshot(fresh), (Snapshot{std::nullopt, none, 0, 0, false, false, false, false, 0,
                                         none}));
}

TEST(FileTransferProgress, PreparingThenTransferThenRestoreCountsFromZero)
{
    FileTransferProgress progress;
    progress.beginPreparing();
    // With a total of 0 the fraction is plain 0.0 rather than the result of a division by zero.
    EXPECT_EQ(progress.fraction(), 0.0);
    progress.beginTransfer(2);
    EXPECT_FALSE(progress.isPreparing());
    EXPECT_TRUE(progress.isActive());
    progress.setCompleted(3);
    // 3 of 2 gives 1.5: the fraction is not clamped, so code that displays it can meet values
    // above 1.
    EXPECT_EQ(progress.fraction(), 1.5);
    progress.setCompleted(1);
    EXPECT_EQ(progress.fraction(), 0.5);

    progress.cancel();
    // The restore phase starts a new count, 0 of 5, without lowering the cancel, so isCancelled
    // still tells how the run ended.
    progress.beginCancelRestorePhase(5);
    EXPECT_TRUE(progress.isCancelled());
    EXPECT_EQ(progress.completed(), 0);
    auto counter = std::make_shared<TransferProgressCounter>();
    progress.aggregate()->beginItem(counter);
    counter->add();
    progress.publishFromCompanions();
    EXPECT_EQ(progress.completed(), 1);
    // Started is not done: the share moves once the item's work is.
    EXPECT_EQ(progress.fraction(), 0.0);
    // finishOne turns the counted unit into finished work, and 1 of 5 gives 0.2. The property
    // changes only with the publish that follows.
    counter->finishOne();
    progress.publishFromCompanions();
    EXPECT_EQ(progress.fraction(), 0.2);

    progress.finish();
    EXPECT_TRUE(progress.isCancelled());
    EXPECT_EQ(progress.completed(), 1);
    EXPECT_EQ(progress.total(), 5);
}

TEST(FileTransferProgress, EqualAssignmentsAndRepublishingAreSilent)
{
    FileTransferProgress progress;
    progress.start(10);
    progress.setKind(FileTransferProgressKind::copy);
    progress.nameHolder()->set(QStringLiteral("a.txt"));
    progress.aggregate()->addCommitted(3);
    // Publishing before the spies are attached settles the state at 3 of 10 with the name "a.txt",
    // so the calls below have nothing left to change.
    progress.publishFromCompanions();

    QSignalSpy kind(&progress, &FileTransferProgress::kindChanged);
    QSignalSpy name(&progress, &FileTransferProgress::currentFileNameChanged);
    QSignalSpy completed(&progress, &FileTransferProgress::completedChanged);
    QSignalSpy total(&progress, &FileTransferProgress::totalChanged);
    QSignalSpy cancelled(&progress, &FileTransferProgress::isCancelledChanged);
    QSignalSpy active(&progress, &FileTransferProgress::isActiveChanged);
    QSignalSpy preparing(&progress, &FileTransferProgress::isPreparingChanged);
    QSignalSpy fraction(&progress, &FileTransferProgress::fractionChanged);
    // Captures the spies by reference, so each call sums the signals received up to that moment.
    const auto totalSignals = [&] {
        return kind.count() + name.count() + completed.count() + total.count() + cancelled.count()
               + active.count() + preparing.count() + fraction.count();
    };

    progress.publishFromCompanions();
    progress.setKind(FileTransferProgressKind::copy);
    progress.setCurrentFileName(QStringLiteral("a.txt"));
    progress.setCompleted(3);
    progress.setTotal(10);
    progress.setIsCancelled(false);
    progress.setIsActive(true);
    progress.setIsPreparing(false);
    // Silent only because the total is already 10, the progress is active and preparing is off; a
    // different total would emit.
    progress.beginTransfer(10);
    EXPECT_EQ(totalSignals(), 0);

    // Starting again with the same total only changes what really differs.
    progress.start(10);
    // The name goes from "a.txt" to none, completed from 3 to 0 and the fraction from 0.3 to 0,
    // one signal each. Total, active, preparing and cancelled already have the values that start
    // sets.
    EXPECT_EQ(name.count(), 1);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(fraction.count(), 1);
    EXPECT_EQ(total.count() + active.count() + preparing.count() + cancelled.count(), 0);

    // An empty name and no name are different values.
    progress.setCurrentFileName(QString());
    EXPECT_EQ(name.count(), 2);
    progress.setCurrentFileName(std::nullopt);
    EXPECT_EQ(name.count(), 3);
}

TEST(TransferProgressAggregate, AbandonedItemsCountNothing)
{
    TransferProgressAggregate aggregate;
    auto kept = std::make_shared<TransferProgressCounter>();
    auto dropped = std::make_shared<TransferProgressCounter>();
    aggregate.beginItem(kept);
    aggregate.beginItem(dropped);
    kept->add(2);
    dropped->add(5);
    EXPECT_EQ(aggregate.progressCount(), 7);
    // Abandoning takes the item's 5 units back out of the sum, leaving the 2 of the kept one.
    aggregate.abandon(dropped);
    EXPECT_EQ(aggregate.progressCount(), 2);
    aggregate.commit(kept, 4); // the item stands for more units than its counter reached
    // The committed 4 replaces the counter's 2; adding the two would give 6.
    EXPECT_EQ(aggregate.progressCount(), 4);
    EXPECT_TRUE(aggregate.state().inFlight.isEmpty());
    kept->add(100); // a counter out of flight no longer counts
    EXPECT_EQ(aggregate.progressCount(), 4);
}

// Four workers run items concurrently while the main thread keeps reading the count: the count
// never goes down (commit replaces a counter by its units in one step) and ends exact.
TEST(TransferProgressAggregate, CountsConcurrentWorkersExactly)
{
    FileTransferProgress progress;
    progress.start(0);
    // The companions are fetched once on this thread and shared with the workers, which never
    // touch the progress object itself. Only the main thread publishes into its properties.
    const std::shared_ptr<TransferProgressAggregate> aggregate = progress.aggregate();
    const std::shared_ptr<TransferNameHolder> names = progress.nameHolder();
    const std::shared_ptr<TransferCancellation> cancellation = progress.cancellation();
    constexpr int kWorkers = 4;
    constexpr int kItemsPerWorker = 300;
    constexpr int kFilesPerItem = 5;
    std::atomic<int> finishedWorkers = 0;

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // The shared pointers and constants are captured by value, while finishedWorkers must be a
        // reference so that all threads increment the same atomic.
        workers.emplace_back([=, &finishedWorkers] {
            for (int i = 0; i < kItemsPerWorker && !cancellation->flag(); ++i) {
                if (i % 3 == 0) { // skipped: its units count at once, never in flight
                    aggregate->addCommitted(kFilesPerItem);
                    continue;
                }
                auto counter = std::make_shared<TransferProgressCounter>();
                aggregate->beginItem(counter);
                // The counter is abandoned while still at 0, so removing it cannot lower the
                // total. Abandoning after an add could make the count fall and break the monotonic
                // check.
                if (i % 3 == 1) { // fails before its first file
                    aggregate->abandon(counter);
                    continue;
                }
                for (int f = 0; f < kFilesPerItem; ++f) {
                    counter->add();
                    names->set(QStringLiteral("w%1-%2").arg(w).arg(i));
                }
                // The committed units equal what the counter reached, so the sum stays level at
                // the moment of the swap.
                aggregate->commit(counter, counter->value());
            }
            // Incremented after the last item, so once the main loop sees all four workers
            // counted, their counts are in the aggregate.
            ++finishedWorkers;
        });
    }

    qint64 last = 0;
    bool monotonic = true;
    while (finishedWorkers.load() < kWorkers) {
        progress.publishFromCompanions();
        // Gathered in one flag and checked after the join: a failed fatal check inside the loop
        // would leave with threads still joinable, and destroying those ends the process.
        monotonic = monotonic && progress.completed() >= last;
        last = progress.completed();
    }
    for (std::thread& worker : workers)
        worker.join();

    // The loop can end before it has published the last units, so one more publish after the join
    // is needed for the exact total.
    progress.publishFromCompanions();
    EXPECT_TRUE(monotonic);
    // Of each worker's 300 items, 100 are skipped, 100 are abandoned and 100 are committed. The
    // first and last groups count 5 files each, which makes 1000 per worker and 4000 in all.
    EXPECT_EQ(progress.completed(), kWorkers * (kItemsPerWorker / 3) * 2 * kFilesPerItem);
    EXPECT_TRUE(aggregate->state().inFlight.isEmpty());
    EXPECT_TRUE(progress.currentFileName().has_value());
}

TEST(FileTransferProgress, CancelReachesWorkersAndStartLowersIt)
{
    FileTransferProgress progress;
    progress.start(1);
    const auto flag = progress.cancellation();
    std::atomic<bool> sawCancel = false;
    std::thread worker([flag, &sawCancel] {
        // Spins until the flag is raised, so cancel must come before join; the other way round,
        // join would wait forever.
        while (!flag->flag())
            std::this_thread::yield();
        sawCancel = true;
    });
    progress.cancel();
    worker.join();
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(progress.isCancelled());

    progress.start(1);
    EXPECT_FALSE(progress.isCancelled());
    // The pointer taken before the restart sees the lowered flag, because start resets the
    // existing companion instead of replacing it. A worker holding on to it from an old run would
    // therefore no longer see that run's cancel.
    EXPECT_FALSE(flag->flag());
    EXPECT_EQ(progress.cancellation(), flag); // companions are fixed for the object's life
}

TEST(FileTransferProgressKind, LabelsAndRawNames)
{
    const struct {
        FileTransferProgressKind kind;
        const char* raw;
        const char* key;
    } cases[] = {
        {FileTransferProgressKind::move, "move", "transfer.kind.move"},
        {FileTransferProgressKind::copy, "copy", "transfer.kind.copy"},
        {FileTransferProgressKind::duplicate, "duplicate", "transfer.kind.duplicate"},
        {FileTransferProgressKind::trash, "trash", "transfer.kind.trash"},
        {FileTransferProgressKind::deleteImmediately, "deleteImmediately",
         "transfer.kind.delete_immediately"},
        {FileTransferProgressKind::convert, "convert", "transfer.kind.convert"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rawName(c.kind), QString::fromUtf8(c.raw));
        EXPECT_EQ(fromRaw<FileTransferProgressKind>(QString::fromUtf8(c.raw)), c.kind);
        EXPECT_EQ(labelKey(c.kind), QString::fromUtf8(c.key));
        // With no translation loaded, the localized label is the key itself.
        EXPECT_EQ(localizedLabel(c.kind), QString::fromUtf8(c.key));
    }
    // The raw name is "deleteImmediately"; the snake_case spelling belongs to the label key and is
    // not accepted as a raw name.
    EXPECT_EQ(fromRaw<FileTransferProgressKind>(QStringLiteral("delete_immediately")),
              std::nullopt);
}

TEST(TransferJob, StartsQueuedRunsItsBodyAndDiscardsOnce)
{
    int bodyRuns = 0;
    TransferJob* seen = nullptr;
    TransferJob job(FileTransferProgressKind::duplicate, QStringLiteral("Duplicating “a”"),
                    [&](TransferJob& self) {
                        ++bodyRuns;
                        seen = &self;
                        self.progress()->start(1);
                        return QtFuture::makeReadyFuture();
                    });
    EXPECT_FALSE(job.id().isNull());
    EXPECT_EQ(job.kind(), FileTransferProgressKind::duplicate);
    EXPECT_EQ(job.title(), QStringLiteral("Duplicating “a”"));
    EXPECT_EQ(job.state(), TransferJob::State::queued);
    ASSERT_NE(job.progress(), nullptr);
    EXPECT_FALSE(job.progress()->isActive());
    EXPECT_FALSE(job.onDiscard());

    TransferJob other(FileTransferProgressKind::copy, QString(), {});
    EXPECT_NE(other.id(), job.id());
    EXPECT_NE(other.progress(), job.progress());
    EXPECT_TRUE(other.runBody().isFinished()); // no body: nothing to wait for

    QSignalSpy state(&job, &TransferJob::stateChanged);
    job.setState(TransferJob::State::queued);
    // Setting the state the job already has emits nothing, so the later count of 2 comes from
    // active and done alone.
    EXPECT_EQ(state.count(), 0);
    job.setState(TransferJob::State::active);
    // Running the body leaves the state alone: the caller sets active before it and done after it.
    job.runBody().waitForFinished();
    job.setState(TransferJob::State::done);
    EXPECT_EQ(state.count(), 2);
    EXPECT_EQ(bodyRuns, 1);
    EXPECT_EQ(seen, &job);
    // The body called start but nothing called finish, and setting the state to done does not end
    // the progress.
    EXPECT_TRUE(job.progress()->isActive());

    int discards = 0;
    other.setOnDiscard([&] { ++discards; });
    other.discard();
    other.discard();
    // The second discard does not run the handler again, so repeated calls are harmless to a
    // handler that must act once.
    EXPECT_EQ(discards, 1);
    EXPECT_EQ(rawName(TransferJob::State::done), QStringLiteral("done"));
}

TEST(FileTransferProgress, TheShareFollowsWorkDoneWhileTheCountsNameTheRunningItem)
{
    FileTransferProgress p;
    p.start(4);
    // A one-file item of a job: counted as it starts, worth nothing until its bytes are copied.
    auto big = std::make_shared<TransferProgressCounter>();
    p.aggregate()->beginItem(big);
    big->add();
    p.aggregate()->addCommitted(2);
    // The rows act on the same counter one after another, so their order matters. Completed stays
    // at 3, the 2 committed units plus the started one. The fraction counts the started unit only
    // by its partial share: (2 + 0.5) / 4 is 0.625, and (2 + 0.99) / 4 is 0.7475.
    const struct {
        double partial;
        bool finished;
        qint64 completed;
        double fraction;
    } cases[] = {
        {0.0, false, 3, 0.5},
        {0.5, false, 3, 0.625},
        {0.99, false, 3, 0.7475},
        {0.0, true, 3, 0.75},
    };
    for (const auto& c : cases) {
        // Finishing replaces the partial share with a whole unit: (2 + 1) / 4 is 0.75, where
        // keeping the 0.99 as well would give 0.9975.
        if (c.finished)
            big->finishOne();
        else
            big->setPartial(c.partial);
        p.publishFromCompanions();
        EXPECT_EQ(p.completed(), c.completed);
        EXPECT_DOUBLE_EQ(p.fraction(), c.fraction) << c.partial;
    }
    // The item is committed as 2 units though its counter reached 1, so 2 + 2 fills the total of
    // 4.
    p.aggregate()->commit(big, 2);
    p.publishFromCompanions();
    EXPECT_EQ(p.completed(), 4);
    EXPECT_DOUBLE_EQ(p.fraction(), 1.0);
}
