/*
 * Drives HomeAccessManager through its launch and grant steps with the platform replaced by
 * callbacks. manager() builds one over the shared defaults file, bootstrapAccess() tries the
 * stored grant, and requestAccess() handles the folder the fake panel returns. A test then reads
 * the state, the stored bookmark, and the lists of started paths and alert messages. Because the
 * defaults outlive a manager, building a second one stands for the next launch.
 */
#include "Common/Utilities/HomeAccessManager.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class HomeAccessManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        home = dir->filePath(QStringLiteral("home/me"));
        // Making the subfolder creates home as well, and gives the "Documents/.." case a real
        // folder to pass through.
        QDir().mkpath(home + QStringLiteral("/Documents"));
        defaults = std::make_unique<UserDefaults>(dir->filePath(QStringLiteral("defaults.json")));
    }

    // `chosen` is what the folder panel will answer, with nullopt standing for a cancelled panel.
    // The callbacks hold `this`, so a manager must not outlive the fixture.
    std::unique_ptr<HomeAccessManager> manager(std::optional<QUrl> chosen = std::nullopt)
    {
        HomeAccessManager::Platform platform;
        platform.startAccess = [this](const QUrl& url) {
            started << url.toLocalFile();
            // Read when access is started, not when the manager is built, so a test may change it
            // up to bootstrapAccess().
            return accessAllowed;
        };
        platform.chooseFolder = [chosen](const QUrl&) { return chosen; };
        platform.showWrongFolder = [this](const QString&, const QString& message) {
            alerts << message;
        };
        return std::make_unique<HomeAccessManager>(*defaults, QUrl::fromLocalFile(home), platform);
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString home;
    std::unique_ptr<UserDefaults> defaults;
    QStringList started;
    QStringList alerts;
    bool accessAllowed = true;
};

TEST_F(HomeAccessManagerTest, FirstLaunchNeedsGrantAndChoosingHomeGrantsAndStores)
{
    auto first = manager(QUrl::fromLocalFile(home));
    EXPECT_EQ(first->state(), HomeAccessState::checking);
    // Nothing is stored yet, so the state goes from checking to needsGrant without access being
    // started on a folder.
    first->bootstrapAccess();
    EXPECT_EQ(first->state(), HomeAccessState::needsGrant);
    EXPECT_TRUE(started.isEmpty());

    QSignalSpy changed(first.get(), &HomeAccessManager::stateChanged);
    first->requestAccess();
    EXPECT_EQ(first->state(), HomeAccessState::granted);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(defaults->data(HomeAccessManager::bookmarkKey));

    // The next launch opens straight away from the stored grant.
    auto second = manager();
    second->bootstrapAccess();
    EXPECT_EQ(second->state(), HomeAccessState::granted);
    EXPECT_EQ(started.last(), home);
}

TEST_F(HomeAccessManagerTest, ChosenFolderMustBeTheHomeFolderAfterStandardising)
{
    QDir().mkpath(dir->filePath(QStringLiteral("link-target")));
    // The link leads to the home folder but has another path. It is refused below, so the
    // comparison tidies "." and ".." and does not follow links.
    QFile::link(home, dir->filePath(QStringLiteral("home-link")));
    struct Case {
        QString chosen;
        bool accepted;
    };
    const Case cases[] = {
        {home + QStringLiteral("/Documents/.."), true},
        {home + QStringLiteral("/./"), true},
        {home + QStringLiteral("/Documents"), false},
        {dir->filePath(QStringLiteral("home")), false},
        {dir->filePath(QStringLiteral("home-link")), false},
    };
    for (const Case& c : cases) {
        // An accepted case stores a grant in the shared defaults. Left there, bootstrapAccess()
        // would grant the next case before its folder was even chosen.
        defaults->remove(HomeAccessManager::bookmarkKey);
        alerts.clear();
        auto subject = manager(QUrl::fromLocalFile(c.chosen));
        subject->bootstrapAccess();
        subject->requestAccess();
        EXPECT_EQ(subject->state() == HomeAccessState::granted, c.accepted)
            << c.chosen.toStdString();
        EXPECT_EQ(defaults->data(HomeAccessManager::bookmarkKey).has_value(), c.accepted);
        EXPECT_EQ(alerts.size(), c.accepted ? 0 : 1);
        if (!c.accepted) {
            // The alert has to name the folder that was expected, so the user can find it.
            EXPECT_TRUE(alerts.constFirst().contains(home));
        }
    }
}

TEST_F(HomeAccessManagerTest, CancelledPanelChangesNothing)
{
    auto subject = manager(std::nullopt);
    subject->bootstrapAccess();
    subject->requestAccess();
    EXPECT_EQ(subject->state(), HomeAccessState::needsGrant);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(HomeAccessManagerTest, UnusableStoredGrantAsksAgainAndKeepsTheData)
{
    const QByteArray garbage("not a bookmark");
    // Bytes that cannot be resolved lead to needsGrant, but they stay stored unchanged; the
    // manager must not erase them.
    defaults->setData(HomeAccessManager::bookmarkKey, garbage);
    auto subject = manager();
    subject->bootstrapAccess();
    EXPECT_EQ(subject->state(), HomeAccessState::needsGrant);
    EXPECT_EQ(defaults->data(HomeAccessManager::bookmarkKey), garbage);

    // This bookmark is valid, so the refusal comes from startAccess returning false. A grant that
    // resolves is not enough by itself.
    defaults->setData(
        HomeAccessManager::bookmarkKey,
        ItemReference::create(QUrl::fromLocalFile(home),
                                       ItemReference::Scope::withAccess));
    accessAllowed = false;
    auto refused = manager();
    refused->bootstrapAccess();
    EXPECT_EQ(refused->state(), HomeAccessState::needsGrant);
}

TEST_F(HomeAccessManagerTest, StaleGrantIsRefreshed)
{
    const QByteArray original = ItemReference::create(
        QUrl::fromLocalFile(home), ItemReference::Scope::withAccess);
    defaults->setData(HomeAccessManager::bookmarkKey, original);
    // Same path, new folder: the bookmark now resolves as stale.
    const QString holder = dir->filePath(QStringLiteral("keep"));
    QDir().mkpath(holder);
    // The old folder is moved aside, not deleted. While it exists the new folder cannot take over
    // its inode number, so the two remain distinct on disk.
    QDir().rename(home, holder + QStringLiteral("/old"));
    QDir().mkpath(home);

    auto subject = manager();
    // A stale bookmark still grants access, and a new one is written over it in the same call. The
    // checks below want different bytes that resolve as not stale.
    subject->bootstrapAccess();
    EXPECT_EQ(subject->state(), HomeAccessState::granted);
    const auto refreshed = defaults->data(HomeAccessManager::bookmarkKey);
    ASSERT_TRUE(refreshed);
    EXPECT_NE(*refreshed, original);
    EXPECT_FALSE(
        ItemReference::resolve(*refreshed, ItemReference::Scope::withAccess)
            .isStale);
}

} // namespace
