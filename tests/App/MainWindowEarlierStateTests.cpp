/*
 * Copies a stored state folder into a scratch directory, starts the app's services and main window
 * on the copy, and compares what comes up with the values written there. The fixture's set-up does
 * the copying, so the test works on files it may change. The body opens the object store, the
 * defaults and the workspaces from that copy, then builds the window on them and waits for the
 * saved tab to appear. Its last check looks through the whole folder for a file marked as corrupt.
 */
#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A state folder the app wrote before its classes and files were renamed: the object store,
// the defaults (home access reference, recent folders), the workspaces and their live sessions.
// Every stored name must still be read as it was written.
class MainWindowEarlierStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStartup::prepareServices();
        dir = TestSupport::makeScratchDir();
        const QString fixture =
            TestSupport::sourcePath("tests/App/Fixtures/StateFolderOfAnEarlierBuild");
        QDirIterator files(fixture, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            // The path relative to the fixture is kept, so a source at data/workspaces.json lands
            // at data/workspaces.json in the scratch folder, where the test opens it.
            const QString target = dir->filePath(QDir(fixture).relativeFilePath(source));
            // QFile::copy does not create missing folders, so the parent has to exist first.
            QDir().mkpath(QFileInfo(target).path());
            ASSERT_TRUE(QFile::copy(source, target));
            // The copy takes over the source's permissions; from a read-only source tree it could
            // not be written without this.
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }

    // The iterator yields full paths, so the match covers folder names as well as file names.
    QStringList setAside() const
    {
        QStringList names;
        QDirIterator files(dir->path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString name = files.next();
            if (name.contains(QStringLiteral(".corrupt")))
                names.append(name);
        }
        return names;
    }

    std::unique_ptr<QTemporaryDir> dir;
};

} // namespace

TEST_F(MainWindowEarlierStateTest, OpensWithEveryStoredValueAsItWasWritten)
{
    QString failure;
    auto store = AppStartup::openObjectStore(dir->filePath("data/Tessaplume.sqlite"), failure);
    ASSERT_TRUE(store) << failure.toStdString();
    UserDefaults defaults(dir->filePath("config/co.quenby.Tessaplume.json"));
    auto workspaces = WorkspaceStore::bootstrap(dir->filePath("data/workspaces.json"));
    TransferCenter center;

    ASSERT_EQ(workspaces->workspaces().size(), 1);
    EXPECT_EQ(workspaces->activeWorkspaceID(),
              QUuid(QStringLiteral("1D936F14-A95C-40ED-AA7E-BC6A6AAB72F5")));

    // The home access reference keeps its stored form.
    const std::optional<QByteArray> homeReference = defaults.data(QStringLiteral("homeAccessBookmark"));
    ASSERT_TRUE(homeReference);
    EXPECT_EQ(ItemReference::storedPath(*homeReference).value_or(QString()), QStringLiteral("/root"));

    // Declared after the services it uses, so it is destroyed before them.
    MainWindow window(MainWindow::Services{*store, *workspaces, center, defaults});

    // The live session's tab, saved with an item reference, opens where it was.
    const QUrl shared = QUrl::fromLocalFile(QStringLiteral("/usr/share"));
    // The tab is restored while the event loop runs, and there may be no active tab at first,
    // hence the null test inside the poll.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto tab = window.coordinator().activeTab(PanelID::left);
            return tab && tab->history().current == shared;
        },
        20000));

    QList<QString> recent;
    for (const RecentFolderEntry& entry : window.recentFolders().entries())
        recent.append(entry.path);
    EXPECT_TRUE(recent.contains(QStringLiteral("/usr/share"))) << recent.join(u',').toStdString();

    EXPECT_TRUE(setAside().isEmpty()) << setAside().join(u',').toStdString();
}
