#include "FileCommandFixture.h"

#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/FootprintTitle.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"

#include <QDirIterator>
#include <QScopeGuard>

namespace {

class FileListTrashTest : public FileCommandFixture {
protected:
    QStringList trashedNames() const
    {
        QStringList names = QDir(m_scratch->filePath("Trash/files"))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
};

} // namespace

TEST_F(FileListTrashTest, HidesAtOnceTrashesInTheBackgroundAndJournalsWithUndo)
{
    makeFiles({"a.txt", "b.txt", "c.txt"});
    reloadAndWait();
    model->setSelectedItemIDs({url("a.txt"), url("c.txt")});

    model->moveToTrash(urls({"a.txt", "b.txt"}));
    EXPECT_EQ(listedNames(), QStringList{"c.txt"});
    EXPECT_EQ(model->selectedItemIDs(), QSet<QUrl>{url("c.txt")});
    ASSERT_EQ(center->jobs().size(), 1);
    EXPECT_EQ(center->jobs().first()->title(),
              makeFootprintTitle(FootprintKind::trash, {"a.txt", "b.txt"}));

    // Repeating the command while the items are on their way queues nothing.
    model->moveToTrash(urls({"a.txt", "b.txt"}));
    EXPECT_EQ(center->jobs().size(), 1);

    ASSERT_TRUE(queueIsIdle());
    ASSERT_TRUE(waitFor([&] { return !model->hasTrashInFlight(); }));
    EXPECT_EQ(listedNames(), QStringList{"c.txt"});
    EXPECT_EQ(trashedNames(), (QStringList{"a.txt", "b.txt"}));
    ASSERT_EQ(footprints.footprints().size(), 1);
    const Footprint& entry = footprints.footprints().first();
    EXPECT_EQ(entry.kind, FootprintKind::trash);
    ASSERT_EQ(entry.steps.size(), 2);
    QSet<QUrl> putBack;
    for (const ReverseStep& step : entry.steps)
        putBack << step.to;
    EXPECT_EQ(putBack, (QSet<QUrl>{url("a.txt"), url("b.txt")}));
    EXPECT_TRUE(center->pendingErrors().isEmpty());

    QFuture<void> undo = footprints.undoTop();
    ASSERT_TRUE(waitFor([&] { return undo.isFinished(); }));
    EXPECT_TRUE(QFileInfo::exists(path("a.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("b.txt")));
}

TEST_F(FileListTrashTest, OnlyItemsNotAlreadyOnTheirWayMakeANewJob)
{
    makeFiles({"a.txt", "b.txt"});
    reloadAndWait();
    blockQueue();
    model->moveToTrash(urls({"a.txt"}));
    model->moveToTrash(urls({"a.txt", "b.txt"}));
    ASSERT_EQ(center->jobs().size(), 3);
    EXPECT_EQ(center->jobs().last()->title(), makeFootprintTitle(FootprintKind::trash, {"b.txt"}));
}

TEST_F(FileListTrashTest, QueuedItemsStayHiddenFromReloadsAndComeBackWhenTheJobIsCancelled)
{
    makeFiles({"a.txt", "b.txt"});
    reloadAndWait();
    blockQueue();
    model->moveToTrash(urls({"a.txt"}));
    reloadAndWait();
    EXPECT_EQ(listedNames(), QStringList{"b.txt"});

    center->cancel(center->jobs().last()->id());
    EXPECT_TRUE(!model->hasTrashInFlight());
    ASSERT_TRUE(waitFor([&] { return listedNames() == QStringList({"a.txt", "b.txt"}); }));
    EXPECT_TRUE(footprints.footprints().isEmpty());
    EXPECT_TRUE(center->pendingErrors().isEmpty());
    EXPECT_TRUE(trashedNames().isEmpty());
}

TEST_F(FileListTrashTest, WithoutATransferQueueNothingIsHiddenOrQueued)
{
    makeFiles({"a.txt"});
    reloadAndWait();
    AppRuntime::setTransferCenter(nullptr);
    model->moveToTrash(urls({"a.txt"}));
    EXPECT_EQ(listedNames(), QStringList{"a.txt"});
    EXPECT_TRUE(!model->hasTrashInFlight());
}

TEST_F(FileListTrashTest, LaunchersAndAppImagesGoToTheTrashLikeAnyFile)
{
    // Only Delete Application opens the uninstaller; the Trash command never does.
    QDir().mkpath(path("Folder.app"));
    makeFiles({"a.txt", "tool.desktop", "Tool.AppImage"});
    QFile::setPermissions(path("Tool.AppImage"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    reloadAndWait();

    for (const char* name : {"tool.desktop", "Tool.AppImage", "Folder.app"})
        model->moveToTrash(urls({name}));
    EXPECT_FALSE(model->pendingAppDelete().has_value());
    ASSERT_TRUE(queueIsIdle());
    ASSERT_TRUE(waitFor([&] { return trashedNames().size() == 3; }));
    EXPECT_EQ(listedNames(), QStringList{"a.txt"});
}

TEST_F(FileListTrashTest, FailedItemsComeBackTwentyAtOnceTheRestWithTheReloadAndOneNote)
{
    QStringList names;
    for (int i = 0; i < 25; ++i)
        names << QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
    makeFiles(names);
    makeFiles({"ok.txt"});
    reloadAndWait();
    for (const QString& name : names)
        repository->failTrash.insert(url(name));

    // The final reload waits, so the list shows what the job put back by itself.
    repository->holdListing = true;
    const int listingsBefore = repository->listingCalls;
    model->moveToTrash(urls(names + QStringList{"ok.txt"}));
    ASSERT_TRUE(waitFor([&] { return repository->listingCalls > listingsBefore; }));
    // Which twenty come back first depends on which calls end first; all are failed ones.
    EXPECT_EQ(model->items().size(), 20);
    for (const FileItem& item : model->items())
        EXPECT_TRUE(names.contains(item.name)) << item.name.toStdString();
    EXPECT_TRUE(model->selectedItemIDs().isEmpty());

    repository->holdListing = false;
    repository->listingGate.release(1000);
    ASSERT_TRUE(queueIsIdle());
    ASSERT_TRUE(waitFor([&] { return model->items().size() == 25; }));
    EXPECT_FALSE(listedNames().contains("ok.txt"));
    ASSERT_EQ(center->pendingErrors().size(), 1);
    EXPECT_FALSE(center->pendingErrors().first().message.isEmpty());
    ASSERT_EQ(footprints.footprints().size(), 1);
    EXPECT_EQ(footprints.footprints().first().title,
              makeFootprintTitle(FootprintKind::trash, {"ok.txt"}));
}

TEST_F(FileListTrashTest, AFailedItemIsNotPutIntoAnotherFolderShown)
{
    makeFiles({"a.txt"});
    QDir().mkpath(path("other"));
    reloadAndWait();
    repository->failTrash.insert(url("a.txt"));
    blockQueue();
    model->moveToTrash(urls({"a.txt"}));
    model->setCurrentURL(url("other"));
    reloadAndWait();
    m_blockers.back()->finish();
    ASSERT_TRUE(queueIsIdle());
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_EQ(center->pendingErrors().size(), 1);
}

TEST_F(FileListTrashTest, AnItemGoneBeforeItsTurnIsPassedOverSilently)
{
    makeFiles({"a.txt", "b.txt"});
    reloadAndWait();
    blockQueue();
    model->moveToTrash(urls({"a.txt", "b.txt"}));
    QFile::remove(path("a.txt"));
    m_blockers.back()->finish();
    ASSERT_TRUE(queueIsIdle());
    ASSERT_TRUE(waitFor([&] { return !model->hasTrashInFlight(); }));
    EXPECT_TRUE(center->pendingErrors().isEmpty());
    ASSERT_EQ(footprints.footprints().size(), 1);
    EXPECT_EQ(footprints.footprints().first().steps.size(), 1);
    EXPECT_EQ(footprints.footprints().first().steps.first().to, url("b.txt"));
}

TEST_F(FileListTrashTest, CancellingWhileRunningLetsCallsInFlightEndAndPutsEverythingBack)
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("f%1.txt").arg(i);
    makeFiles(names);
    reloadAndWait();
    repository->holdTrash = true;
    model->moveToTrash(urls(names));
    ASSERT_TRUE(waitFor([&] { return repository->trashCalls == 4; }));
    repository->trashGate.release(2);
    ASSERT_TRUE(waitFor([&] { return repository->trashCalls == 6 && trashedNames().size() == 2; }));

    TransferJob* job = center->jobs().first();
    FileTransferProgress* progress = job->progress();
    center->cancel(job->id());
    qint64 restoreTotal = 0;
    QObject::connect(progress, &FileTransferProgress::totalChanged,
                     [&] { restoreTotal = progress->total(); });
    repository->trashGate.release(4);

    ASSERT_TRUE(queueIsIdle());
    EXPECT_EQ(repository->trashCalls, 6);
    EXPECT_EQ(restoreTotal, 6);
    ASSERT_TRUE(waitFor([&] { return model->items().size() == 10; }));
    EXPECT_TRUE(trashedNames().isEmpty());
    EXPECT_TRUE(footprints.footprints().isEmpty());
    EXPECT_TRUE(center->pendingErrors().isEmpty());
}

TEST_F(FileListTrashTest, ItemsThatCannotComeBackAfterACancelKeepTheirUndo)
{
    const QStringList names{"a.txt", "b.txt", "c.txt"};
    makeFiles(names);
    reloadAndWait();
    const QUrl trashedB = QUrl::fromLocalFile(m_scratch->filePath("Trash/files/b.txt"));
    repository->failMove.insert(trashedB);
    repository->holdTrash = true;
    model->moveToTrash(urls(names));
    ASSERT_TRUE(waitFor([&] { return repository->trashCalls == 3; }));
    center->cancel(center->jobs().first()->id());
    repository->trashGate.release(3);

    ASSERT_TRUE(queueIsIdle());
    ASSERT_TRUE(waitFor([&] { return !model->hasTrashInFlight(); }));
    EXPECT_TRUE(QFileInfo::exists(path("a.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("c.txt")));
    EXPECT_EQ(trashedNames(), QStringList{"b.txt"});
    ASSERT_EQ(footprints.footprints().size(), 1);
    EXPECT_EQ(footprints.footprints().first().title,
              makeFootprintTitle(FootprintKind::trash, {"b.txt"}));
    EXPECT_EQ(footprints.footprints().first().steps,
              QList<ReverseStep>{ReverseStep::moveBack(trashedB, url("b.txt"))});
    EXPECT_EQ(center->pendingErrors().size(), 1);
}

TEST_F(FileListTrashTest, FinishingAnApplicationRemovalJournalsOnlyWhatCanGoBack)
{
    makeFiles({"a.txt"});
    reloadAndWait();
    model->setSelectedItemIDs({url("a.txt")});

    QFuture<void> nothing = model->finishApplicationDelete({});
    EXPECT_TRUE(nothing.isFinished());
    EXPECT_FALSE(model->selectedItemIDs().isEmpty());

    const QUrl app = url("Tool.app");
    const QUrl prefs = QUrl::fromLocalFile("/home/u/.config/tool");
    const QUrl trashed = QUrl::fromLocalFile(m_scratch->filePath("Trash/files/Tool.app"));
    QFuture<void> done = model->finishApplicationDelete({{app, trashed}, {prefs, std::nullopt}});
    ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));
    EXPECT_TRUE(model->selectedItemIDs().isEmpty());
    ASSERT_EQ(footprints.footprints().size(), 1);
    const Footprint& entry = footprints.footprints().first();
    EXPECT_EQ(entry.kind, FootprintKind::appDelete);
    EXPECT_EQ(entry.title, makeFootprintTitle(FootprintKind::appDelete, {"Tool.app", "tool"}));
    EXPECT_EQ(entry.steps, QList<ReverseStep>{ReverseStep::moveBack(trashed, app)});

    QFuture<void> withoutSteps = model->finishApplicationDelete({{prefs, std::nullopt}});
    ASSERT_TRUE(waitFor([&] { return withoutSteps.isFinished(); }));
    EXPECT_EQ(footprints.footprints().size(), 1);
}

// A selection in display order is found by one walk, any other list by a set: either way the
// same items leave, each is trashed once, and what is left of a select-all stays selected.
TEST_F(FileListTrashTest, TheSameItemsLeaveWhateverTheOrderOfTheList)
{
    struct Case {
        QStringList asked;
        QStringList left;
        int jobItems;
    };
    const Case cases[] = {
        {{"b.txt", "d.txt"}, {"a.txt", "c.txt"}, 2},
        {{"d.txt", "b.txt"}, {"a.txt", "c.txt"}, 2},
        {{"b.txt", "b.txt", "d.txt"}, {"a.txt", "c.txt"}, 2},
        {{"b.txt", "elsewhere/b.txt"}, {"a.txt", "c.txt", "d.txt"}, 2},
    };
    for (const Case& c : cases) {
        makeFiles({"a.txt", "b.txt", "c.txt", "d.txt"});
        reloadAndWait();
        QPromise<void>* blocker = blockQueue();
        model->selectAll();
        model->moveToTrash(urls(c.asked));
        EXPECT_EQ(listedNames(), c.left) << c.asked.join(u' ').toStdString();
        QSet<QUrl> stillSelected;
        for (const QString& name : c.left)
            stillSelected << url(name);
        EXPECT_EQ(model->selectedItemIDs(), stillSelected) << c.asked.join(u' ').toStdString();
        ASSERT_EQ(center->jobs().size(), 2);
        EXPECT_EQ(center->jobs().last()->title(),
                  makeFootprintTitle(FootprintKind::trash, QStringList(c.jobItems)));
        center->cancel(center->jobs().last()->id());
        EXPECT_FALSE(model->hasTrashInFlight());
        blocker->finish();
        ASSERT_TRUE(queueIsIdle());
        ASSERT_TRUE(waitFor([&] { return listedNames().size() == 4 && !model->isLoading(); }));
    }
}

// A large selection in display order is checked for a run of listed items side by side; one
// that is no such run is still found item by item, and a name in another folder never matches.
TEST_F(FileListTrashTest, ALargeSelectionLeavesExactlyItsItems)
{
    QList<FileItem> items;
    QList<QUrl> all;
    for (int i = 0; i < 6000; ++i) {
        FileItem file;
        file.name = QStringLiteral("f%1").arg(i, 5, 10, QChar(u'0'));
        file.setUrl(QUrl::fromLocalFile(m_folder), file.name);
        items << file;
        all << url(file.name);
    }
    QList<QUrl> withGap = all.mid(500);
    withGap.removeAt(2000);
    QList<QUrl> strayFolder = all.mid(500);
    strayFolder[3000] = QUrl::fromLocalFile(m_scratch->filePath("elsewhere/f03500"));
    const std::pair<const char*, QList<QUrl>> cases[] = {{"select-all", all},
                                                         {"a range", all.mid(500, 5000)},
                                                         {"a range with a gap", withGap},
                                                         {"a name elsewhere", strayFolder}};
    for (const auto& [label, asked] : cases) {
        model = std::make_unique<FileListViewModel>(QUrl::fromLocalFile(m_folder), repository);
        model->setItems(items);
        QPromise<void>* blocker = blockQueue();
        model->moveToTrash(asked);
        const QSet<QUrl> gone(asked.cbegin(), asked.cend());
        QStringList left;
        for (const FileItem& item : std::as_const(items)) {
            if (!gone.contains(url(item.name)))
                left << item.name;
        }
        EXPECT_EQ(listedNames(), left) << label;
        center->cancel(center->jobs().last()->id());
        blocker->finish();
        ASSERT_TRUE(queueIsIdle());
    }
}

// An item that a cloud client's folder (here Nextcloud's) gets back after a failed Trash is
// marked as the listing marks it, so its menu offers what the listed item did.
TEST_F(FileListTrashTest, AnItemPutBackInACloudClientsFolderIsMarkedAsListed)
{
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_scratch->filePath("config").toUtf8());
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_CONFIG_HOME", configHome);
        SystemFolderURLs::cloudStorageProviders();
    });
    TestSupport::writeFile(m_scratch->filePath("config/Nextcloud/nextcloud.cfg"),
                           "[Accounts]\n0\\url=https://c.example.org\n0\\dav_user=ann\n"
                           "0\\Folders\\1\\localPath="
                               + m_folder.toUtf8() + "\n");
    ASSERT_EQ(SystemFolderURLs::cloudStorageProviders(), QList<QUrl>{QUrl::fromLocalFile(m_folder)});
    makeFiles({"a.txt"});
    reloadAndWait();
    ASSERT_EQ(model->items().size(), 1);
    const bool listedAsCloudItem = model->items().first().isUbiquitous;

    repository->failTrash.insert(url("a.txt"));
    // The final reload waits, so the list shows the item the job put back by itself.
    repository->holdListing = true;
    const int listingsBefore = repository->listingCalls;
    model->moveToTrash(urls({"a.txt"}));
    ASSERT_TRUE(waitFor([&] { return repository->listingCalls > listingsBefore; }));
    ASSERT_EQ(model->items().size(), 1);
    EXPECT_EQ(model->items().first().isUbiquitous, listedAsCloudItem);
    EXPECT_FALSE(model->items().first().isCloudOnly());
    repository->holdListing = false;
    repository->listingGate.release(1000);
    ASSERT_TRUE(queueIsIdle());
}
