/*
 * Checks the sidebar's list of places: volumes, cloud folders and the trash, their order, and how
 * refreshes running on worker threads may change them. The fixture builds a SidebarLocationsModel
 * whose sources are small functions over its own fields, so a test changes a field and refreshes
 * to play a mount or unmount. Other tests skip the refresh and hand a finished snapshot to
 * apply(). A thread gate can stop a refresh halfway, which lets the tests fix the order in which
 * overlapping refreshes begin and end. The last test covers matching the current folder to a row.
 */
#include "Features/Sidebar/ViewModels/LocationIDRegistry.h"
#include "Features/Sidebar/ViewModels/SidebarLocationsModel.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"
#include "Support/ThreadGate.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class SidebarLocationsModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        defaults = std::make_unique<UserDefaults>(dir->filePath(QStringLiteral("defaults.json")));
    }

    // The source functions read the fixture's fields when they are called, so later edits reach
    // the next refresh. refreshPatience is copied here instead, so a test must set it before
    // calling this.
    std::unique_ptr<SidebarLocationsModel> model()
    {
        SidebarLocationsModel::Sources sources;
        sources.volumes = [this] {
            ++volumeReads;
            return volumes;
        };
        sources.volumeName = [this](const QUrl& url) {
            // Taking the gate also clears it, so just one name read is held. A second refresh
            // begun meanwhile finds null and runs straight through.
            if (TestSupport::ThreadGate* gate = nameGate.exchange(nullptr))
                gate->hold();
            return url.fileName();
        };
        sources.cloudProviders = [this] {
            // Only records the fact, since this runs on whichever thread the model picks; the test
            // checks the flag once the refresh is over.
            if (QThread::currentThread() == mainThread)
                providersReadOnMainThread = true;
            return providers;
        };
        sources.capacity = [](const QUrl&) { return std::nullopt; };
        sources.isEjectable = [](const QUrl& url) { return url.path() != u"/"; };
        sources.trash = QUrl::fromLocalFile(QStringLiteral("/home/me/.local/share/Trash/files"));
        sources.refreshPatience = refreshPatience;
        auto subject = std::make_unique<SidebarLocationsModel>(*defaults, sources);
        SidebarLocationsModel::VolumeSnapshot snapshot;
        snapshot.volumes = volumes;
        // Fills the list without a refresh, so a test starts with known rows. The counter is reset
        // afterwards and counts only reads that the test itself causes.
        subject->apply(snapshot, providers);
        volumeReads = 0;
        return subject;
    }

    static QStringList ids(const QList<SidebarLocationItem>& items)
    {
        QStringList result;
        for (const SidebarLocationItem& item : items)
            result.append(item.id);
        return result;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<UserDefaults> defaults;
    QList<QUrl> volumes{QUrl::fromLocalFile("/"), QUrl::fromLocalFile("/media/Backup")};
    QList<QUrl> providers{QUrl::fromLocalFile("/home/me/Dropbox")};
    // Taken when the fixture is constructed, which happens on the thread that runs the tests.
    QThread* const mainThread = QThread::currentThread();
    std::atomic<bool> providersReadOnMainThread = false;
    // The next refresh waits here as it reads its first name.
    std::atomic<TestSupport::ThreadGate*> nameGate = nullptr;
    std::atomic<int> volumeReads = 0;
    // Stays unset unless a test wants to control how long a running refresh may keep the next one
    // waiting.
    std::optional<std::chrono::milliseconds> refreshPatience;
};

TEST_F(SidebarLocationsModelTest, StoredIdsComeFirstThenBuildOrder)
{
    auto subject = model();
    EXPECT_EQ(ids(subject->items()), (QStringList{"volume:/", "volume:/media/Backup",
                                                  "cloud:/home/me/Dropbox", "trash"}));
    // Ids of places that are gone (or that earlier versions offered) stay harmless.
    defaults->set(SidebarLocationsModel::orderKey,
                  QStringLiteral("trash,,icloud,gone,cloud:/home/me/Dropbox, volume:/"));
    EXPECT_EQ(ids(subject->items()), (QStringList{"trash", "cloud:/home/me/Dropbox", "volume:/",
                                                  "volume:/media/Backup"}));
    defaults->set(QStringLiteral("showLocationTrash"), false);
    EXPECT_FALSE(ids(subject->items()).contains(QStringLiteral("trash")));
}

TEST_F(SidebarLocationsModelTest, RowsCarryKindTitleAndIcon)
{
    auto subject = model();
    SidebarLocationsModel::VolumeSnapshot snapshot;
    snapshot.volumes = volumes;
    // The ejectable flag picks the icon: / is false and gets the internal drive, Backup is true
    // and gets the external one. Its title comes out as the last part of its path.
    snapshot.ejectable = {{volumes[0], false}, {volumes[1], true}};
    subject->apply(snapshot, providers);
    const auto items = subject->items();
    EXPECT_EQ(items[0].icon, QStringLiteral("internaldrive"));
    EXPECT_EQ(items[1].icon, QStringLiteral("externaldrive"));
    EXPECT_EQ(items[1].title, QStringLiteral("Backup"));
    EXPECT_EQ(items[2].title, QStringLiteral("Dropbox"));
    EXPECT_EQ(items[3].kind, SidebarLocationItem::Kind::trash);
}

TEST_F(SidebarLocationsModelTest, AProviderMountedAsAVolumeIsOneRow)
{
    auto subject = model();
    SidebarLocationsModel::VolumeSnapshot snapshot;
    snapshot.volumes = {volumes[0], QUrl::fromLocalFile("/home/me/gdrive")};
    // gdrive arrives both as a volume and as a provider. The volume row is kept in its place among
    // the volumes and no cloud row is made for it, while Dropbox is unaffected.
    subject->apply(snapshot, {QUrl::fromLocalFile("/home/me/gdrive"), providers[0]});
    EXPECT_EQ(ids(subject->items()), (QStringList{"volume:/", "volume:/home/me/gdrive",
                                                  "cloud:/home/me/Dropbox", "trash"}));
}

TEST_F(SidebarLocationsModelTest, ProvidersAreReadOnAWorkerOnly)
{
    auto subject = model();
    providers.append(QUrl::fromLocalFile("/home/me/Nextcloud"));
    QFuture<void> refreshed = subject->refreshVolumes();
    // The wait keeps this thread's event loop turning, so work that the refresh hands back here
    // can run; blocking on the future would hold that up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.isFinished(); }, 30000));
    EXPECT_TRUE(ids(subject->items()).contains(QStringLiteral("cloud:/home/me/Nextcloud")));
    EXPECT_FALSE(providersReadOnMainThread);
}

// Refreshes side by side would stat the same volumes at once, which reads as a mount that stopped
// answering; the asks that come while one runs make one more, begun once it has ended.
TEST_F(SidebarLocationsModelTest, RefreshesAskedForWhileOneRunsWaitForItAndMakeOne)
{
    auto subject = model();
    TestSupport::ThreadGate gate;
    // Set after model(), so nothing in the setup can take the gate and block the test's own
    // thread.
    nameGate = &gate;
    const QFuture<void> running = subject->refreshVolumes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.held(); }, 30000));
    // The held refresh already has its own copy of the two volumes, so this change is seen only by
    // the next one.
    volumes = {volumes[0]};
    const QFuture<void> asked = subject->refreshVolumes();
    const QFuture<void> askedAgain = subject->refreshVolumes();
    // Both asks have returned, yet the volumes were read once: neither has started a refresh
    // beside the held one.
    EXPECT_EQ(volumeReads.load(), 1);

    gate.open();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return asked.isFinished() && askedAgain.isFinished(); }, 30000));
    EXPECT_TRUE(running.isFinished());
    // Three asks lead to two reads, because the two made during the first refresh share one. That
    // one began after the unmount, so Backup is gone from the list.
    EXPECT_EQ(volumeReads.load(), 2);
    EXPECT_EQ(ids(subject->items()), (QStringList{"volume:/", "cloud:/home/me/Dropbox", "trash"}));
}

// One that outlasts its patience has the next begun beside it, perhaps after an unmount; ending
// later, its older reading must not bring back the volume that went, or an ejected stick stays
// listed.
TEST_F(SidebarLocationsModelTest, ARefreshThatEndsLateNeverBringsBackAVolumeThatWent)
{
    // With a patience of zero, a refresh still running at the next ask has already outlasted it,
    // so no real waiting is needed.
    refreshPatience = std::chrono::milliseconds(0);
    auto subject = model();
    TestSupport::ThreadGate gate;
    nameGate = &gate;
    const QFuture<void> begunBefore = subject->refreshVolumes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.held(); }, 30000));
    volumes = {volumes[0]};
    const QFuture<void> begunAfter = subject->refreshVolumes();
    // An EXPECT lets the test carry on to gate.open() even if this wait fails; returning here
    // would skip the call that releases the held worker.
    EXPECT_TRUE(QTest::qWaitFor([&] { return begunAfter.isFinished(); }, 30000));
    const QStringList unmounted{"volume:/", "cloud:/home/me/Dropbox", "trash"};
    EXPECT_EQ(ids(subject->items()), unmounted);

    gate.open();
    // The older refresh now ends with its reading of two volumes. The list must still be the one
    // from the refresh begun later: what counts is the order of starting, not of finishing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return begunBefore.isFinished(); }, 30000));
    EXPECT_EQ(ids(subject->items()), unmounted);
}

TEST_F(SidebarLocationsModelTest, MoveStoresEveryPresentIdAndForgetsGoneVolumes)
{
    auto subject = model();
    // Trash moves in front of Backup. All four ids are written, not just the moved one, so the
    // stored string fixes the complete order.
    subject->moveLocation(QStringLiteral("trash"), QStringLiteral("volume:/media/Backup"));
    EXPECT_EQ(defaults->string(SidebarLocationsModel::orderKey),
              QStringLiteral("volume:/,trash,volume:/media/Backup,cloud:/home/me/Dropbox"));
    const QString before = defaults->string(SidebarLocationsModel::orderKey);
    // Moving a place onto itself, or moving an id that is not listed, leaves the stored string as
    // it was.
    subject->moveLocation(QStringLiteral("trash"), QStringLiteral("trash"));
    subject->moveLocation(QStringLiteral("volume:/nowhere"), QStringLiteral("trash"));
    EXPECT_EQ(defaults->string(SidebarLocationsModel::orderKey), before);

    // Fetched while Backup is still mounted. Once a snapshot without it has been applied and the
    // list built again, the same UUID must lead to no location, so a drag begun earlier cannot
    // name a volume that went.
    const QUuid backupDrag =
        LocationIDRegistry::shared().uuid(QStringLiteral("volume:/media/Backup"));
    SidebarLocationsModel::VolumeSnapshot unmounted;
    unmounted.volumes = {volumes[0]};
    subject->apply(unmounted, providers);
    subject->items();
    EXPECT_FALSE(LocationIDRegistry::shared().locationID(backupDrag));
}

TEST(SidebarLocationMatchTest, ExactFavouriteOrPlaceElseInnermostContainingPlace)
{
    const QList<QUrl> places{QUrl::fromLocalFile("/"), QUrl::fromLocalFile("/media/Backup")};
    const QList<QUrl> favourites{QUrl::fromLocalFile("/home/me")};
    struct Case {
        QString current;
        std::optional<QString> expected;
    };
    // Places match anything inside them, favourites only their exact path: /home/me matches the
    // favourite, but /home/me/Documents falls to /. Backup2 is not inside Backup although the text
    // begins alike, and a folder inside Backup picks Backup over / because it is the innermost.
    const Case cases[] = {
        {"/media/Backup/Photos", "/media/Backup"},
        {"/media/Backup2", "/"},
        {"/home/me", "/home/me"},
        {"/home/me/Documents", "/"},
        {"/media/Backup", "/media/Backup"},
        {QStringLiteral("/media/Backup/Cafe\u0301"), "/media/Backup"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            SidebarLocationsModel::matchPath(QUrl::fromLocalFile(c.current), favourites, places),
            c.expected)
            << c.current.toStdString();
    }
    // With no current folder there is no match, not even the root.
    EXPECT_FALSE(SidebarLocationsModel::matchPath(std::nullopt, favourites, places));
    // An e followed by the combining accent U+0301 becomes the single character U+00E9, so two
    // spellings of the same name compare as equal.
    EXPECT_EQ(
        SidebarLocationsModel::comparisonPath(QUrl::fromLocalFile(QStringLiteral("/a/Cafe\u0301"))),
        QStringLiteral("/a/Caf\u00e9"));
}

} // namespace
