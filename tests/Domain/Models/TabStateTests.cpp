/*
 * Exercises a tab's navigation history, display settings, title and ownership through real
 * objects, with signal spies counting what each change announces. A folder passed in is
 * standardised before it becomes the current entry, and the title follows from that entry unless a
 * remote browser or a shown folder takes precedence. Setters and navigation calls share one rule:
 * a call that changes nothing emits nothing. The tab also controls the lifetime of the view model
 * and the remote browser given to it, which the tests observe through guarded pointers that turn
 * null on destruction.
 */
#include "Domain/Models/TabState.h"

#include <QSignalSpy>
#include <QStorageInfo>
#include <gtest/gtest.h>

namespace {

// Stands in for the remote browser model: exposes its connection's name.
class FakeRemoteBrowser : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString connectionName READ connectionName NOTIFY connectionNameChanged)

public:
    // Created without a parent, so the object stays unowned until a tab adopts it.
    explicit FakeRemoteBrowser(QString name) : m_name(std::move(name)) {}
    QString connectionName() const { return m_name; }
    void rename(const QString& name)
    {
        // The new name is stored before the signal goes out, because a listener that reads the
        // property in response must already get the new text.
        m_name = name;
        emit connectionNameChanged();
    }

signals:
    void connectionNameChanged();

private:
    QString m_name;
};

QUrl local(const char* path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

} // namespace

TEST(TabState, StartsAtTheStandardisedFolderAndOwnsItsViewModel)
{
    const QUuid id = QUuid::createUuid();
    auto* viewModel = new QObject;
    // QPointer clears itself when its object is destroyed, so it can be read after the inner scope
    // ends, where the raw pointer would dangle.
    QPointer<QObject> watched(viewModel);
    {
        TabState tab(id, local("/home/user/./Documents/"), FileListViewMode::list, 64,
                     viewModel);
        EXPECT_EQ(tab.id(), id);
        // The initial URL keeps the text exactly as passed, "./" and trailing slash included,
        // while the history below holds the standardised "/home/user/Documents".
        EXPECT_EQ(tab.initialURL(), local("/home/user/./Documents/"));
        EXPECT_EQ(tab.history().current, local("/home/user/Documents"));
        EXPECT_TRUE(tab.history().back.isEmpty());
        EXPECT_TRUE(tab.history().forward.isEmpty());
        EXPECT_EQ(tab.history().maxDepth, 50);
        EXPECT_EQ(tab.viewMode(), FileListViewMode::list);
        EXPECT_EQ(tab.iconSize(), 64.0);
        EXPECT_EQ(tab.viewModel(), viewModel);
        EXPECT_EQ(tab.remoteBrowser(), nullptr);
        EXPECT_EQ(tab.displayName(), QStringLiteral("Documents"));
    }
    // Leaving the scope destroyed the tab, and the view model must have gone with it; the test
    // itself never deletes it.
    EXPECT_TRUE(watched.isNull());
}

TEST(TabState, EqualAssignmentsAreSilent)
{
    TabState tab(QUuid::createUuid(), local("/tmp"), FileListViewMode::icon, 64);
    // The spies attach after construction, so they count only what the later calls emit.
    QSignalSpy history(&tab, &TabState::historyChanged);
    QSignalSpy mode(&tab, &TabState::viewModeChanged);
    QSignalSpy size(&tab, &TabState::iconSizeChanged);
    QSignalSpy title(&tab, &TabState::displayNameChanged);

    tab.setHistory(tab.history());
    // "/tmp/." standardises to "/tmp", which is already current, so this push must add no entry.
    // The two navigation calls after it then have nowhere to go and must stay silent as well.
    tab.push(local("/tmp/."));
    tab.goBack();
    tab.goForward();
    tab.setViewMode(FileListViewMode::icon);
    tab.setIconSize(64);
    tab.setRemoteBrowser(nullptr);
    // Counts cannot be negative, so a sum of zero proves that each of the four signals stayed
    // silent.
    EXPECT_EQ(history.count() + mode.count() + size.count() + title.count(), 0);

    tab.push(local("/usr"));
    tab.setViewMode(FileListViewMode::column);
    tab.setIconSize(96);
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(size.count(), 1);
    // Only the push to /usr alters the title; changing the view mode or icon size must not
    // announce a new one.
    EXPECT_EQ(title.count(), 1);
    EXPECT_EQ(tab.displayName(), QStringLiteral("usr"));

    // Going back returns the folder it lands on and counts as a second history change after the
    // push.
    EXPECT_EQ(tab.goBack(), local("/tmp"));
    EXPECT_EQ(history.count(), 2);
    EXPECT_EQ(tab.displayName(), QStringLiteral("tmp"));
}

TEST(TabState, RemoteTabIsTitledByItsConnection)
{
    TabState tab(QUuid::createUuid(), local("/tmp"), FileListViewMode::list, 64);
    QSignalSpy title(&tab, &TabState::displayNameChanged);
    QSignalSpy remote(&tab, &TabState::remoteBrowserChanged);

    auto* browser = new FakeRemoteBrowser(QStringLiteral("Build server"));
    QPointer<FakeRemoteBrowser> watched(browser);
    tab.setRemoteBrowser(browser);
    EXPECT_TRUE(tab.isRemote());
    // The tab becomes the browser's parent, so Qt's object tree would delete the browser along
    // with the tab.
    EXPECT_EQ(browser->parent(), &tab);
    EXPECT_EQ(tab.displayName(), QStringLiteral("Build server"));
    tab.push(local("/var")); // the local folder behind a remote tab does not title it
    EXPECT_EQ(tab.displayName(), QStringLiteral("Build server"));
    browser->rename(QStringLiteral("Staging"));
    EXPECT_EQ(tab.displayName(), QStringLiteral("Staging"));
    // Two title changes so far: attaching the browser and renaming it. The push to /var changed
    // the history but not the visible title, so it added none.
    EXPECT_EQ(title.count(), 2);

    // Assigning the browser that is already attached must neither signal nor release it.
    tab.setRemoteBrowser(browser);
    EXPECT_EQ(remote.count(), 1);

    tab.setRemoteBrowser(nullptr);
    EXPECT_EQ(remote.count(), 2);
    // The push made while the tab was remote was still recorded, so detaching reveals "var" rather
    // than the starting folder "tmp".
    EXPECT_EQ(tab.displayName(), QStringLiteral("var"));
    // No event loop runs in this test, so deferred deletions are delivered by hand; a browser
    // released through deleteLater would otherwise still be alive at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST(TabState, RootFolderIsTitledWithItsVolume)
{
    TabState tab(QUuid::createUuid(), local("/"), FileListViewMode::list, 64);
    const QStorageInfo root(QStringLiteral("/"));
    const QString expected = root.displayName().isEmpty() ? QStringLiteral("/")
                                                          : root.displayName();
    EXPECT_EQ(tab.displayName(), expected);
    EXPECT_FALSE(tab.displayName().isEmpty());
}

#include "TabStateTests.moc"

TEST(TabState, AShownFolderTitlesTheTabUntilTheTabMoves)
{
    TabState tab(QUuid::createUuid(), local("/home/user"), FileListViewMode::column, 64);
    QSignalSpy renamed(&tab, &TabState::displayNameChanged);
    // Only the title and the shown URL follow this override; the tab's current folder stays
    // /home/user, as the reset below relies on.
    tab.setShownFolder(local("/home/user/Documents/Notes"));
    EXPECT_EQ(tab.displayName(), QStringLiteral("Notes"));
    EXPECT_EQ(tab.shownURL(), local("/home/user/Documents/Notes"));
    EXPECT_EQ(renamed.count(), 1);
    tab.setShownFolder(local("/home/user"));
    EXPECT_EQ(tab.shownFolder(), std::nullopt) << "the current folder itself is no override";
    EXPECT_EQ(tab.displayName(), QStringLiteral("user"));
    EXPECT_EQ(renamed.count(), 2);

    tab.setShownFolder(local("/home/user/Documents"));
    tab.push(local("/tmp"));
    EXPECT_EQ(tab.shownFolder(), std::nullopt);
    EXPECT_EQ(tab.displayName(), QStringLiteral("tmp"));
    // Setting Documents made the third change and the push the fourth. The push both drops the
    // override and moves the tab, yet it announces the title once, not twice.
    EXPECT_EQ(renamed.count(), 4);
}
