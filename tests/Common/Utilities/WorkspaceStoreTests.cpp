#include "Common/Utilities/WorkspaceSessionBridge.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Infrastructure/Persistence/WorkspaceFile.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/DamagedFile.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

WorkspaceSnapshot workspace(const char* name, qint64 sortOrder, bool isDefault = false)
{
    WorkspaceSnapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.name = QString::fromUtf8(name);
    snapshot.isDefault = isDefault;
    snapshot.sortOrder = sortOrder;
    snapshot.createdAt = snapshot.updatedAt = QDateTime::currentDateTimeUtc();
    snapshot.paneModeRaw = QStringLiteral("single");
    snapshot.activePanelRaw = QStringLiteral("left");
    return snapshot;
}

WorkspaceSnapshot content(const char* paneMode)
{
    WorkspaceSnapshot snapshot = workspace("captured", 99);
    snapshot.paneModeRaw = QString::fromUtf8(paneMode);
    return snapshot;
}

WorkspacesFile readBack(WorkspaceStore& store)
{
    store.waitForWrites();
    return *WorkspaceFile::read(store.filePath());
}

QStringList names(const QList<WorkspaceSnapshot>& list)
{
    QStringList result;
    for (const WorkspaceSnapshot& w : list)
        result.append(w.name);
    return result;
}

} // namespace

TEST(WorkspaceStore, FirstStartWritesOneDefaultWorkspace)
{
    auto dir = TestSupport::makeScratchDir();
    const QString path = dir->filePath(QStringLiteral("workspaces.json"));
    auto store = WorkspaceStore::bootstrap(path);
    const WorkspacesFile file = readBack(*store);
    EXPECT_EQ(file.version, 1);
    ASSERT_EQ(file.workspaces.size(), 1);
    const WorkspaceSnapshot& only = file.workspaces.first();
    EXPECT_TRUE(only.isDefault);
    EXPECT_EQ(only.sortOrder, 0);
    EXPECT_EQ(only.name, QString());
    EXPECT_EQ(only.paneModeRaw, QStringLiteral("single"));
    EXPECT_EQ(only.activePanelRaw, QStringLiteral("left"));
    EXPECT_TRUE(only.panels.isEmpty());
    EXPECT_EQ(file.activeWorkspaceID, only.id);
}

TEST(WorkspaceStore, LoadingRepairsDefaultsActiveIdAndOrder)
{
    struct Case {
        const char* what;
        QList<WorkspaceSnapshot> workspaces;
        int activeIndex; // -1: an id that names no workspace
        QStringList expectedOrder;
        QString expectedDefault;
        QString expectedActive;
    };
    WorkspaceSnapshot a = workspace("a", 5, true), b = workspace("b", 5, true),
                      c = workspace("c", 9);
    WorkspaceSnapshot d = workspace("d", 3), e = workspace("e", 1);
    const QList<Case> cases = {
        {"two defaults keep the first", {a, b, c}, 2, {"a", "b", "c"}, "a", "c"},
        {"no default takes the lowest sortOrder", {d, e}, 0, {"e", "d"}, "e", "d"},
        {"unknown active id falls to the default", {c, a}, -1, {"a", "c"}, "a", "a"},
    };
    for (const Case& test : cases) {
        auto dir = TestSupport::makeScratchDir();
        const QString path = dir->filePath(QStringLiteral("workspaces.json"));
        WorkspacesFile file{7, QDateTime::currentDateTimeUtc(),
                            test.activeIndex < 0 ? QUuid::createUuid()
                                                 : test.workspaces.at(test.activeIndex).id,
                            test.workspaces};
        WorkspaceFile::write(file, path);
        auto store = WorkspaceStore::bootstrap(path);
        const WorkspacesFile written = readBack(*store);
        EXPECT_EQ(written.version, 1) << test.what;
        EXPECT_EQ(names(written.workspaces), test.expectedOrder) << test.what;
        for (qsizetype i = 0; i < written.workspaces.size(); ++i) {
            EXPECT_EQ(written.workspaces.at(i).sortOrder, i) << test.what;
            EXPECT_EQ(written.workspaces.at(i).isDefault,
                      written.workspaces.at(i).name == test.expectedDefault)
                << test.what;
            if (written.workspaces.at(i).id == written.activeWorkspaceID) {
                EXPECT_EQ(written.workspaces.at(i).name, test.expectedActive) << test.what;
            }
        }
    }
}

TEST(WorkspaceStore, DamagedFileIsKeptAsideNotWiped)
{
    auto dir = TestSupport::makeScratchDir();
    const QString path = dir->filePath(QStringLiteral("workspaces.json"));
    TestSupport::writeFile(path, R"({"version": 1, "workspaces": [ {"id": "broken"} ]})");
    auto store = WorkspaceStore::bootstrap(path);
    store->waitForWrites();
    const QStringList aside =
        QDir(dir->path()).entryList({QStringLiteral("workspaces.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir->filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(R"({"version": 1, "workspaces": [ {"id": "broken"} ]})"));
    EXPECT_EQ(store->workspaces().size(), 1);
    EXPECT_TRUE(store->workspaces().first().isDefault);
}

// A file damaged again before the clock's second has turned keeps the copy made earlier in that
// second: the new one goes beside it under a number, instead of the damaged file staying where
// the next write lands.
TEST(WorkspaceStore, ACopyKeptEarlierInTheSameSecondStaysAndTheNewOneGoesBeside)
{
    auto dir = TestSupport::makeScratchDir();
    const QString path = dir->filePath(QStringLiteral("workspaces.json"));
    TestSupport::writeFile(path, "{ damaged again");
    QString stamp = DamagedFile::stampOfNow();
    TestSupport::writeFile(DamagedFile::asidePath(path, stamp, 1), "{ damaged first");
    auto store = WorkspaceStore::bootstrap(path);
    store->waitForWrites();
    const auto contents = [](const QString& file) {
        QFile kept(file);
        return kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray();
    };
    EXPECT_EQ(contents(DamagedFile::asidePath(path, stamp, 1)), "{ damaged first");
    QString second = DamagedFile::asidePath(path, stamp, 2);
    if (!QFile::exists(second)) // the second turned meanwhile: the copy is the first of the next
        second = DamagedFile::asidePath(path, DamagedFile::stampOfNow(), 1);
    EXPECT_EQ(contents(second), "{ damaged again");
    EXPECT_TRUE(store->workspaces().first().isDefault);
}

TEST(WorkspaceStore, LiveSessionsAreKeptBesideTheStartUpConfigurations)
{
    auto dir = TestSupport::makeScratchDir();
    const QString path = dir->filePath(QStringLiteral("workspaces.json"));
    auto store = WorkspaceStore::bootstrap(path);
    const QUuid defaultID = store->activeWorkspaceID();
    const QString savedDefault = store->defaultWorkspace().paneModeRaw;
    const QUuid other = store->addWorkspace(QString(), content("dual"));
    EXPECT_EQ(store->activeWorkspaceID(), defaultID);

    // Leaving a workspace keeps its live session; its start-up configuration stays as saved,
    // the default's too.
    store->switchTo(other, content("quad"));
    EXPECT_EQ(store->activeWorkspaceID(), other);
    EXPECT_EQ(readBack(*store).workspaces.at(0).paneModeRaw, savedDefault);
    EXPECT_EQ(store->effectiveSnapshot(defaultID).paneModeRaw, QStringLiteral("quad"));

    store->updateActiveSession(content("sixPanel"));
    EXPECT_EQ(readBack(*store).workspaces.at(1).paneModeRaw, QStringLiteral("dual"));
    EXPECT_EQ(store->effectiveSnapshot(other).paneModeRaw, QStringLiteral("sixPanel"));

    // Saving the start-up configuration keeps the live session until it is discarded.
    store->saveStartupConfig(other, content("leftOneRightTwo"));
    EXPECT_EQ(store->effectiveSnapshot(other).paneModeRaw, QStringLiteral("sixPanel"));
    store->discardSession(other);
    EXPECT_EQ(store->effectiveSnapshot(other).paneModeRaw, QStringLiteral("leftOneRightTwo"));
    EXPECT_EQ(store->effectiveSnapshot(QUuid::createUuid()).id, other);

    // Unknown target: the active workspace stays.
    store->switchTo(QUuid::createUuid(), content("single"));
    EXPECT_EQ(store->activeWorkspaceID(), other);

    // The next start finds each live session again beside the unchanged configurations; a
    // damaged sessions file is kept aside and only the live sessions are lost.
    store->waitForWrites();
    store.reset();
    store = WorkspaceStore::bootstrap(path);
    EXPECT_EQ(store->effectiveSnapshot(defaultID).paneModeRaw, QStringLiteral("quad"));
    EXPECT_EQ(store->effectiveSnapshot(other).paneModeRaw, QStringLiteral("single"));
    EXPECT_EQ(store->startupSnapshot(defaultID)->paneModeRaw, savedDefault);
    EXPECT_EQ(store->startupSnapshot(other)->paneModeRaw, QStringLiteral("leftOneRightTwo"));
    store->waitForWrites();
    store.reset();
    TestSupport::writeFile(dir->filePath("workspace-sessions.json"), "{\"version\": ");
    store = WorkspaceStore::bootstrap(path);
    EXPECT_FALSE(store->hasSession(defaultID));
    EXPECT_EQ(store->workspaces().size(), 2);
    EXPECT_EQ(QDir(dir->path())
                  .entryList({QStringLiteral("workspace-sessions.json.corrupt-*")}, QDir::Files)
                  .size(),
              1);
}

TEST(WorkspaceStore, DefaultWorkspaceCannotBeRenamedOrRemovedAndMovesClamp)
{
    auto dir = TestSupport::makeScratchDir();
    auto store = WorkspaceStore::bootstrap(dir->filePath(QStringLiteral("workspaces.json")));
    const QUuid defaultID = store->activeWorkspaceID();
    const QUuid b = store->addWorkspace(QStringLiteral("b"), content("dual"));
    const QUuid c = store->addWorkspace(QStringLiteral("c"), content("dual"));
    QSignalSpy changes(store.get(), &WorkspaceStore::workspacesChanged);

    store->rename(defaultID, QStringLiteral("mine"));
    store->remove(defaultID);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(store->workspaces().size(), 3);

    store->move(c, -3);
    EXPECT_EQ(names(store->workspaces()), QStringList({"c", "", "b"}));
    store->move(c, 99);
    EXPECT_EQ(names(store->workspaces()), QStringList({"", "b", "c"}));
    EXPECT_EQ(store->workspaces().at(2).sortOrder, 2);

    store->switchTo(b, content("dual"));
    store->remove(b);
    EXPECT_EQ(store->activeWorkspaceID(), defaultID);
    EXPECT_EQ(names(readBack(*store).workspaces), QStringList({"", "c"}));
}

TEST(WorkspaceSessionBridge, LayoutReadsNumbersAndWritesOnlySetRatios)
{
    auto dir = TestSupport::makeScratchDir();
    UserDefaults defaults(dir->filePath(QStringLiteral("defaults.json")));
    defaults.set(QStringLiteral("quadSplitHRatio"), QStringLiteral("0.3"));
    defaults.set(QStringLiteral("sixSplitVRatio"), 0.25);
    defaults.set(QStringLiteral("quadSplitVRatio"), 0.7);
    LayoutRatios layout = WorkspaceSessionBridge::currentLayout(defaults);
    EXPECT_FALSE(layout.quadH.has_value());
    EXPECT_EQ(layout.sixV, 0.25);
    EXPECT_EQ(layout.quadV, 0.7);

    LayoutRatios only;
    only.sixV = 0.6;
    WorkspaceSessionBridge::applyLayout(only, defaults);
    EXPECT_EQ(defaults.number(QStringLiteral("sixSplitVRatio")), 0.6);
    EXPECT_EQ(defaults.number(QStringLiteral("quadSplitVRatio")), 0.7);
    EXPECT_FALSE(defaults.contains(QStringLiteral("sixSplitH1Ratio")));
}

// A writer killed in the middle of writing leaves the old or the new file, never a mix.
TEST(WorkspaceFile, KilledWriterLeavesAWholeFile)
{
    auto dir = TestSupport::makeScratchDir();
    const QString path = dir->filePath(QStringLiteral("workspaces.json"));
    WorkspacesFile file{1, QDateTime::currentDateTimeUtc(), {}, {}};
    for (int i = 0; i < 300; ++i)
        file.workspaces.append(workspace("a fairly long workspace name to make the file big", i));
    file.activeWorkspaceID = file.workspaces.first().id;
    WorkspaceFile::write(file, path);

    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WorkspacesFile changing = file;
            for (int i = 0;; ++i) {
                changing.workspaces.first().name = QString::number(i);
                WorkspaceFile::write(changing, path);
            }
        }
        usleep(20000 + round * 7000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const WorkspacesFile read = WorkspacesFile::fromJson(written.readAll());
        EXPECT_EQ(read.workspaces.size(), 300);
    }
}
